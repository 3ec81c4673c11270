// The pages of a PDF embedded in a note are pictures the program draws when
// they are asked for. The engine fetches every picture of the program's own
// scheme at once, whatever a loading attribute says, so a page is asked for
// here only while it is near the view: within a box's height of its box's
// scrolled view, with the box itself near the window's view. A page still on
// its way when it leaves that stretch (or the page) is let go, and the
// program drops its drawing.
(function() {
  'use strict';
  var SOURCE = 'data-page-src';
  var NEAR = '100% 0px';
  var boxes = new Map();

  function pagesOf(box) {
    return box.querySelectorAll('img[' + SOURCE + ']');
  }
  function letGo(page) {
    if (page.hasAttribute('src') && !page.complete) page.removeAttribute('src');
  }
  function update(box) {
    var state = boxes.get(box);
    if (!state) return;
    pagesOf(box).forEach(function(page) {
      if (!state.near || !state.nearPages.has(page)) {
        letGo(page);
        return;
      }
      var source = page.getAttribute(SOURCE);
      if (page.getAttribute('src') !== source) page.setAttribute('src', source);
    });
  }

  var boxObserver = new IntersectionObserver(function(entries) {
    entries.forEach(function(entry) {
      var state = boxes.get(entry.target);
      if (!state) return;
      state.near = entry.isIntersecting;
      update(entry.target);
    });
  }, {rootMargin: NEAR});

  function watch(box) {
    if (boxes.has(box) || !box.isConnected) return;
    // The box as it arrived: the same markup again later (a whole page
    // morphed in after an edit) leaves the pages it shows as they are.
    box._tpPristine = box.cloneNode(true);
    var state = {near: false, nearPages: new Set(), observer: null};
    state.observer = new IntersectionObserver(function(entries) {
      entries.forEach(function(entry) {
        if (entry.isIntersecting) state.nearPages.add(entry.target);
        else state.nearPages.delete(entry.target);
      });
      update(box);
    }, {root: box, rootMargin: NEAR});
    boxes.set(box, state);
    pagesOf(box).forEach(function(page) { state.observer.observe(page); });
    boxObserver.observe(box);
  }
  function forget(box) {
    var state = boxes.get(box);
    if (!state || box.isConnected) return;
    state.observer.disconnect();
    boxObserver.unobserve(box);
    boxes.delete(box);
    pagesOf(box).forEach(letGo);
  }
  function eachBox(node, action) {
    if (node.nodeType !== Node.ELEMENT_NODE) return;
    if (node.classList.contains('embed-pdf')) action(node);
    node.querySelectorAll('.embed-pdf').forEach(action);
  }

  fromDocument('querySelectorAll')('.embed-pdf').forEach(watch);
  new MutationObserver(function(records) {
    // Each box whose pages' addresses changed is looked at once per batch,
    // however many of its pages changed.
    var touched = new Set();
    records.forEach(function(record) {
      if (record.type === 'attributes') {
        // A page whose address was taken away from outside gets it back
        // while it is near.
        var box = record.target.closest('.embed-pdf');
        if (box) touched.add(box);
        return;
      }
      record.removedNodes.forEach(function(node) { eachBox(node, forget); });
      record.addedNodes.forEach(function(node) { eachBox(node, watch); });
    });
    touched.forEach(update);
  }).observe(fromDocument('body'), {childList: true, subtree: true, attributes: true, attributeFilter: ['src']});
})();
