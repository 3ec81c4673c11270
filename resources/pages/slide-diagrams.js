(function () {
  var mermaid = ownGlobal('mermaid');
  if (mermaid) { mermaid.initialize({ startOnLoad: false, theme: 'dark', secure: @SECURE_KEYS@ }); mermaid.run(); }
})();
