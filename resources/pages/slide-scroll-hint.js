(function () {
  var hint = document.getElementById('scrollHint');
  function check() {
    if (!hint) return;
    var scrollable = document.body.scrollHeight > window.innerHeight + 10;
    var atBottom = window.innerHeight + window.scrollY >= document.body.scrollHeight - 20;
    hint.className = 'scroll-indicator' + (scrollable && !atBottom ? ' visible' : '');
  }
  window.addEventListener('scroll', check);
  window.addEventListener('resize', check);
  window.addEventListener('load', function () { setTimeout(check, 100); });
})();
