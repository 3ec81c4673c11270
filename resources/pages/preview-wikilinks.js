(function() {
  var lastLink = null;
  function post(body) {
    try { window.webkit.messageHandlers.wikilinkHover.postMessage(body); } catch (e) {}
  }
  function linkOf(target) { return target && target.closest ? target.closest('.wikilink') : null; }
  document.addEventListener('click', function(event) {
    var link = linkOf(event.target);
    if (!link) return;
    event.preventDefault();
    event.stopPropagation();
    var href = link.getAttribute('href');
    if (href) post({ type: 'click', filename: href });
  });
  document.addEventListener('mouseover', function(event) {
    var link = linkOf(event.target);
    if (!link || link === lastLink) return;
    lastLink = link;
    var href = link.getAttribute('href');
    if (href) {
      var r = link.getBoundingClientRect();
      post({ type: 'hover', filename: href, x: r.left, y: r.bottom });
    }
  });
  document.addEventListener('mouseout', function(event) {
    if (linkOf(event.target)) lastLink = null;
  });
})();
