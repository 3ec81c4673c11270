(function() {
  var listen = fromDocument('addEventListener');
  var lastLink = null;
  function post(body) {
    try { ownGlobal('webkit').messageHandlers.wikilinkHover.postMessage(body); } catch (e) {}
  }
  function linkOf(target) { return target && target.closest ? target.closest('.wikilink') : null; }
  // A click on a wikilink only stops the engine following its address: the
  // program opens the note once it has seen that the user's click landed on
  // the link where the link is drawn and can be seen, as for any link.
  listen('click', function(event) {
    if (!linkOf(event.target)) return;
    event.preventDefault();
    event.stopPropagation();
  });
  listen('mouseover', function(event) {
    var link = linkOf(event.target);
    if (!link || link === lastLink) return;
    lastLink = link;
    var href = link.getAttribute('href');
    if (href) {
      var r = link.getBoundingClientRect();
      post({ type: 'hover', filename: href, x: r.left, y: r.bottom });
    }
  });
  listen('mouseout', function(event) {
    if (linkOf(event.target)) lastLink = null;
  });
})();
