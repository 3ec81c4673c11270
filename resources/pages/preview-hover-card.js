(function() {
  // The card is made once per page.
  if (window.top !== window || ownGlobal('_tpHoverCard') || !fromDocument('body')) return;
  var host = fromDocument('createElement')('div');
  host.className = 'wikilink-preview';
  host.style.cssText = 'all: initial !important; display: block !important; position: fixed !important;'
    + ' top: 0 !important; left: 0 !important; width: 0 !important; height: 0 !important;'
    + ' overflow: visible !important; z-index: 2147483647 !important; opacity: 1 !important;'
    + ' visibility: visible !important; pointer-events: none !important;';
  // The card's one ancestor is the root element (never the body, which a
  // page may scale or move): while the card shows, whatever the page set on
  // the root that would move, scale, fade or hide what is inside it is set
  // back to its initial value, and put back as the page had it after.
  var rootProperties = {
    'transform': 'none', 'zoom': '1', 'filter': 'none', 'backdrop-filter': 'none', 'perspective': 'none',
    'contain': 'none', 'will-change': 'auto', 'clip-path': 'none', 'mask': 'none', '-webkit-mask': 'none',
    '-webkit-mask-box-image': 'none', 'opacity': '1', 'content-visibility': 'visible', 'offset-path': 'none',
    'translate': 'none', 'rotate': 'none', 'scale': 'none', 'mix-blend-mode': 'normal', 'isolation': 'auto'
  };
  var rootStyle = null;
  function holdRoot() {
    var rootElement = fromDocument('documentElement');
    if (rootStyle === null) rootStyle = { had: rootElement.hasAttribute('style'), value: rootElement.getAttribute('style') };
    for (var property in rootProperties) rootElement.style.setProperty(property, rootProperties[property], 'important');
  }
  function releaseRoot() {
    if (rootStyle === null) return;
    var rootElement = fromDocument('documentElement');
    // The engine writes changes of the inline style back into the attribute
    // when it is next read: read it once before it is put back.
    for (var property in rootProperties) rootElement.style.removeProperty(property);
    rootElement.getAttribute('style');
    if (rootStyle.had) rootElement.setAttribute('style', rootStyle.value);
    else rootElement.removeAttribute('style');
    rootStyle = null;
  }
  var root = host.attachShadow({ mode: 'closed' });
  var style = fromDocument('createElement')('style');
  style.textContent = decodeBase64UTF8('@STYLE@');
  var box = fromDocument('createElement')('div');
  box.className = 'box';
  root.appendChild(style);
  root.appendChild(box);
  fromDocument('documentElement').appendChild(host);
  var hideTimer = null;
  function hide() {
    box.classList.remove('visible');
    box.scrollTop = 0;
    box.innerHTML = '';
    releaseRoot();
  }
  function cancelHide() { if (hideTimer) { clearTimeout(hideTimer); hideTimer = null; } }
  function linkOf(target) { return target && target.closest ? target.closest('.wikilink') : null; }
  fromDocument('addEventListener')('mouseover', function(event) { if (linkOf(event.target)) cancelHide(); });
  fromDocument('addEventListener')('mouseout', function(event) {
    if (!linkOf(event.target)) return;
    cancelHide();
    hideTimer = setTimeout(hide, 300);
  });
  // A wikilink of the card opens its note through the program (which learns
  // of the click from the click itself), never by following its address.
  box.addEventListener('click', function(event) { if (linkOf(event.target)) event.preventDefault(); });
  box.addEventListener('mouseenter', cancelHide);
  box.addEventListener('mouseleave', function() { cancelHide(); hide(); });
  window.showWikilinkPreview = function(html, x, y) {
    // Put back should anything have taken the host out.
    if (host.parentNode !== fromDocument('documentElement')) fromDocument('documentElement').appendChild(host);
    holdRoot();
    box.innerHTML = html;
    // Beside the link, and whole on screen wherever the link is.
    var top = y + 8;
    if (top + 400 > window.innerHeight) top = y - 410;
    top = Math.max(Math.min(top, window.innerHeight - box.offsetHeight - 10), 10);
    var left = Math.max(Math.min(x, window.innerWidth - 440), 10);
    box.style.top = top + 'px';
    box.style.left = left + 'px';
    box.classList.add('visible');
  };
  window.showWikilinkPreviewB64 = function(b64, x, y) {
    try {
      ownGlobal('showWikilinkPreview')(decodeBase64UTF8(b64), x, y);
    } catch (e) {
      box.innerHTML = '<em style="opacity:0.5">Preview error</em>';
      box.classList.add('visible');
    }
  };
  window._tpHoverCard = {
    host: host, root: root,
    text: function() { return box.classList.contains('visible') ? box.textContent : ''; }
  };
})();
