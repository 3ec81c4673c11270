(function(f) {
  // Read as in preview-scroll-position.js.
  var el = Reflect.get(Document.prototype, 'documentElement', document);
  window.scrollTo(0, f * Math.max(0, el.scrollHeight - el.clientHeight));
})
