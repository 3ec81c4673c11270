(function() {
  if (window.top !== window) return;
  var queue = [], bridge = null;
  function send(name, body) {
    if (bridge) bridge.postMessage(name, body); else queue.push([name, body]);
  }
  function handler(name) { return Object.freeze({ postMessage: function(body) { send(name, body); } }); }
  var handlers = Object.freeze({
    scrollHandler: handler('scrollHandler'),
    fileHandler: handler('fileHandler'),
    wikilinkHover: handler('wikilinkHover')
  });
  window.webkit = { messageHandlers: handlers };
  if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') return;
  new QWebChannel(qt.webChannelTransport, function(channel) {
    bridge = channel.objects.previewBridge;
    queue.splice(0).forEach(function(m) { bridge.postMessage(m[0], m[1]); });
  });
})();
