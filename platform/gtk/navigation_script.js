// Tells the browser box each time a document of the view, main frame or frame, has loaded.
// Runs in a world of its own, so the page can neither see nor replace it.
window.addEventListener("load", () => {
  window.webkit.messageHandlers.zwNavigationComplete.postMessage(String(window.location.href));
}, { once: true });
