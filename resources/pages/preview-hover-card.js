(function() {
  if (window.top !== window || window._tpHoverCard || !document.body) return;
  function decode(b64) {
    var binary = atob(b64);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return new TextDecoder('utf-8').decode(bytes);
  }
  var host = document.createElement('div');
  host.className = 'wikilink-preview';
  host.style.cssText = 'all: initial !important; display: block !important; position: fixed !important;'
    + ' top: 0 !important; left: 0 !important; width: 0 !important; height: 0 !important;'
    + ' overflow: visible !important; z-index: 2147483647 !important; opacity: 1 !important;'
    + ' visibility: visible !important; pointer-events: none !important;';
  var root = host.attachShadow({ mode: 'closed' });
  var style = document.createElement('style');
  style.textContent = decode('@STYLE@');
  var box = document.createElement('div');
  box.className = 'box';
  root.appendChild(style);
  root.appendChild(box);
  document.body.appendChild(host);
  var hideTimer = null;
  function hide() {
    box.classList.remove('visible');
    box.scrollTop = 0;
    box.innerHTML = '';
  }
  function cancelHide() { if (hideTimer) { clearTimeout(hideTimer); hideTimer = null; } }
  function linkOf(target) { return target && target.closest ? target.closest('.wikilink') : null; }
  document.addEventListener('mouseover', function(event) { if (linkOf(event.target)) cancelHide(); });
  document.addEventListener('mouseout', function(event) {
    if (!linkOf(event.target)) return;
    cancelHide();
    hideTimer = setTimeout(hide, 300);
  });
  box.addEventListener('mouseenter', cancelHide);
  box.addEventListener('mouseleave', function() { cancelHide(); hide(); });
  window.showWikilinkPreview = function(html, x, y) {
    // Put back should the page's update have taken the host out.
    if (!host.isConnected) document.body.appendChild(host);
    box.innerHTML = html;
    var top = y + 8;
    if (top + 400 > window.innerHeight) top = y - 410;
    if (top < 10) top = 10;
    var left = Math.max(Math.min(x, window.innerWidth - 440), 10);
    box.style.top = top + 'px';
    box.style.left = left + 'px';
    box.classList.add('visible');
  };
  window.showWikilinkPreviewB64 = function(b64, x, y) {
    try {
      window.showWikilinkPreview(decode(b64), x, y);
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
