// Tells the browser box each time a document of the view, main frame or frame, has been shown:
// after its load, and again when going back or forward restores it from the engine's page cache,
// where no load event comes. Runs in a world of its own, so the page can neither see nor replace it.
window.addEventListener("pageshow", () => {
  window.webkit.messageHandlers.zwNavigationComplete.postMessage(String(window.location.href));
});
