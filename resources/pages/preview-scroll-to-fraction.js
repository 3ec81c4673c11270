(function(f) {
  var el = fromDocument('documentElement');
  window.scrollTo(0, f * Math.max(0, el.scrollHeight - el.clientHeight));
})
