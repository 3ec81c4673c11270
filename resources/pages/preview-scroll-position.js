(function() {
  // The root as the document's interface gives it: a picture the page names
  // "documentElement" stands in for it on the document itself.
  var el = Reflect.get(Document.prototype, 'documentElement', document);
  var range = el.scrollHeight - el.clientHeight;
  var top = window.pageYOffset || el.scrollTop;
  return range > 0 ? top / range : 0;
})();
