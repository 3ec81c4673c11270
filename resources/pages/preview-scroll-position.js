(function() {
  var el = fromDocument('documentElement');
  var range = el.scrollHeight - el.clientHeight;
  var top = window.pageYOffset || el.scrollTop;
  return range > 0 ? top / range : 0;
})();
