// Tells the browser box each time a document of the view, main frame or frame, has been parsed;
// again when going back or forward restores it from the engine's page cache, where it is not
// parsed anew; and when a navigation stays within the document (a fragment, a history entry).
// Only the engine's own events count: a page can dispatch made-up ones, never trusted ones.
// Runs in a world of its own, so the page can neither see nor replace it.
const tell = (event) => {
  if (!event.isTrusted) return;
  window.webkit.messageHandlers.zwNavigationComplete.postMessage(String(window.location.href));
};
document.addEventListener("DOMContentLoaded", tell);
window.addEventListener("pageshow", (event) => {
  if (event.persisted) tell(event);
});
window.addEventListener("hashchange", tell);
window.addEventListener("popstate", tell);
