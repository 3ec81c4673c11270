(function () {
  var hint = fromDocument('getElementById')('scrollHint');
  function check() {
    if (!hint) return;
    var scrollable = fromDocument('body').scrollHeight > window.innerHeight + 10;
    var atBottom = window.innerHeight + window.scrollY >= fromDocument('body').scrollHeight - 20;
    hint.className = 'scroll-indicator' + (scrollable && !atBottom ? ' visible' : '');
  }
  window.addEventListener('scroll', check);
  window.addEventListener('resize', check);
  window.addEventListener('load', function () { setTimeout(check, 100); });
})();
