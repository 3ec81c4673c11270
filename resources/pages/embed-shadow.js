// What a note embeds (another note, a text file) arrives inert, in a template
// element of its card: no selector of the page reaches a template's content
// and nothing in it loads. Here each card gets a shadow root of its own and
// the content moves into it, styled by the program's own sheets only. The
// styles of the note around it cannot select anything inside (a rule that
// matched an embedded link's address could move the page and so tell a
// server what the embedded note holds), and what it inherits is set back to
// the theme's text.
(function() {
  if (window._tpStampEmbeds) return;
  // What an element inherits; box rules of the page's body stay the body's.
  var INHERITED = /^(--|color$|font|line-height$|letter-spacing$|word-spacing$|text-align|text-indent$|text-transform$|text-rendering$|white-space$|direction$|writing-mode$|quotes$|list-style|tab-size$|hyphens$|word-break$|overflow-wrap$|-webkit-font-smoothing$|caret-color$)/;
  var ROOT_SELECTORS = [':root', 'html', 'body', ':host', '.box'];
  var documentSheets = null;
  // Sheets made from the style texts given, and one rule that gives the
  // embed's body what the sheets give the page's root and body.
  function sheetsOf(texts) {
    var sheets = [], inherited = [];
    texts.forEach(function(text) {
      var sheet = new CSSStyleSheet();
      try { sheet.replaceSync(text); } catch (e) { return; }
      sheets.push(sheet);
      Array.prototype.forEach.call(sheet.cssRules, function(rule) {
        if (!rule.style || ROOT_SELECTORS.indexOf(rule.selectorText) < 0) return;
        for (var i = 0; i < rule.style.length; i++) {
          var name = rule.style[i];
          if (!INHERITED.test(name)) continue;
          var priority = rule.style.getPropertyPriority(name);
          inherited.push(name + ': ' + rule.style.getPropertyValue(name) + (priority ? ' !' + priority : ''));
        }
      });
    });
    var own = new CSSStyleSheet();
    own.replaceSync('.tp-embed-body { all: initial; display: block; ' + inherited.join('; ') + '; }');
    sheets.push(own);
    return sheets;
  }
  function pageSheets() {
    if (!documentSheets) {
      documentSheets = sheetsOf(Array.prototype.map.call(
        document.head ? document.head.querySelectorAll('style') : [], function(s) { return s.textContent; }));
    }
    return documentSheets;
  }
  function renderMath(root) {
    if (typeof katex === 'undefined') return;
    [['.math-display', true], ['.math-inline', false]].forEach(function(kind) {
      root.querySelectorAll(kind[0]).forEach(function(e) {
        if (e.querySelector('.katex')) return;
        if (window._renderMath) { window._renderMath(e, kind[1]); return; }
        try { katex.render(e.textContent, e, { displayMode: kind[1], throwOnError: false }); } catch (x) {}
      });
    });
  }
  // The bodies of the embeds shown under `root`, nested ones included.
  window._tpEmbedBodies = function(root) {
    var bodies = [];
    (function walk(within) {
      within.querySelectorAll('.embed-note').forEach(function(host) {
        var body = host.shadowRoot && host.shadowRoot.querySelector('.tp-embed-body');
        if (!body) return;
        bodies.push(body);
        walk(body);
      });
    })(root);
    return bodies;
  };
  // The sheets for embeds in a tree whose program styles are `texts`.
  window._tpEmbedSheets = sheetsOf;
  // Gives each embed card under `root` (a document, an element or a shadow
  // root) whose content is not shown yet its shadow root, styled by `sheets`
  // (from _tpEmbedSheets; the page's head sheets when none are given). The
  // content moves out of its template; a card whose key changed (a patch
  // brought new content into its template) is filled anew. Returns the
  // embeds' bodies made, nested embeds' included.
  window._tpStampEmbeds = function(root, sheets) {
    sheets = sheets || pageSheets();
    var made = [];
    function stamp(within) {
      var templates = within.querySelectorAll ? within.querySelectorAll('template.tp-embed') : [];
      Array.prototype.forEach.call(templates, function(template) {
        var host = template.parentElement;
        if (!host || !host.classList.contains('embed-note')) return;
        var key = host.getAttribute('data-tp-embed');
        if (host.shadowRoot && host._tpEmbedKey === key && !template.content.firstChild) return;
        var shadow = host.shadowRoot || host.attachShadow({ mode: 'open' });
        shadow.adoptedStyleSheets = sheets;
        var body = document.createElement('div');
        body.className = 'tp-embed-body';
        body.appendChild(template.content);
        shadow.replaceChildren(body);
        host._tpEmbedKey = key;
        made.push(body);
        stamp(body);
        renderMath(body);
        // For the page's other scripts (the pages of an embedded PDF).
        document.dispatchEvent(new CustomEvent('tp-embed-shown', { detail: body }));
      });
    }
    stamp(root);
    return made;
  };
})();
