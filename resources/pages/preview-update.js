(function() {
  // The page's libraries, where the page has them.
  var katex = ownGlobal('katex'), mermaid = ownGlobal('mermaid'), morphdom = ownGlobal('morphdom');
  var _cachedPadding = null, _syncPaused = false, _pausedAtPct = 0, _lastSyncPct = 0;
  var _isUserScrolling = false, scrollPending = false;
  function post(name, body) {
    try { ownGlobal('webkit').messageHandlers[name].postMessage(body); } catch (e) {}
  }
  function getScrollPastEndPadding() {
    var v = getComputedStyle(fromDocument('documentElement')).getPropertyValue('--scroll-past-end').trim();
    if (v.endsWith('vh')) return window.innerHeight * parseFloat(v) / 100;
    return 0;
  }
  window.addEventListener('resize', function() { _cachedPadding = null; }, { passive: true });
  window._scrollToPercent = function(pct) {
    if (_cachedPadding === null) _cachedPadding = getScrollPastEndPadding();
    var el = fromDocument('documentElement');
    var total = el.scrollHeight - el.clientHeight;
    var content = total - _cachedPadding;
    if (_syncPaused && Math.abs(pct - _pausedAtPct) > 0.03) _syncPaused = false;
    if (_syncPaused) { _lastSyncPct = pct; return; }
    _lastSyncPct = pct;
    var target = pct >= 0.98 ? content : content * pct;
    window.scrollTo(0, target);
  };
  // A javascript: link would run its text as script; the program's pages never follow one.
  fromDocument('addEventListener')('click', function(event) {
    var link = event.target && event.target.closest ? event.target.closest('a[href]') : null;
    if (link && /^\s*javascript:/i.test(link.getAttribute('href'))) { event.preventDefault(); event.stopPropagation(); }
  }, true);
  // A video card opens its address through the program, which checks it.
  fromDocument('addEventListener')('click', function(event) {
    var card = event.target && event.target.closest ? event.target.closest('.tp-video-card[data-url]') : null;
    if (card) post('fileHandler', { type: 'openURL', url: card.getAttribute('data-url') });
  });
  window.addEventListener('wheel', function() { _isUserScrolling = true; }, { passive: true });
  window.addEventListener('mousedown', function() { _isUserScrolling = true; }, { passive: true });
  // Where the page is scrolled to, as a fraction of its content (the space
  // past its end left out), the measure _scrollToPercent takes.
  window._scrollFraction = function() {
    var padding = getScrollPastEndPadding();
    var el = fromDocument('documentElement');
    var total = el.scrollHeight - el.clientHeight;
    var content = total - padding;
    var top = window.pageYOffset || el.scrollTop;
    return content > 0 ? Math.min(top, content) / content : 0;
  };
  function report() {
    post('scrollHandler', { type: 'scroll', percentage: ownGlobal('_scrollFraction')() });
  }
  window.addEventListener('scroll', function() {
    if (_isUserScrolling) { _syncPaused = true; _pausedAtPct = _lastSyncPct; }
    setTimeout(function() { _isUserScrolling = false; }, 50);
    if (!scrollPending) {
      scrollPending = true;
      requestAnimationFrame(function() { scrollPending = false; report(); });
    }
  }, { passive: true });
  // Renders a formula in place and remembers its source, so that a patch can
  // tell a rendered formula whose source did not change.
  window._renderMath = function(element, displayMode) {
    if (typeof katex === 'undefined') return;
    var source = element.textContent;
    try {
      katex.render(source, element, { displayMode: displayMode, throwOnError: false });
      element.setAttribute('data-math-source', source);
    } catch (e) {}
  };
  function isRenderedMath(from, to) {
    return from.hasAttribute && from.hasAttribute('data-math-source') && to.classList
      && (to.classList.contains('math-display') || to.classList.contains('math-inline'))
      && from.className === to.className && from.getAttribute('data-math-source') === to.textContent;
  }
  // The blocks that carry source lines, read once per version of the body.
  var sourceLineIndex = null;
  window._sourceLineIndex = function() {
    if (!sourceLineIndex) {
      var elements = fromDocument('querySelectorAll')('[data-source-line]');
      var lines = new Array(elements.length);
      for (var i = 0; i < elements.length; i++) lines[i] = parseInt(elements[i].getAttribute('data-source-line'), 10);
      sourceLineIndex = { elements: elements, lines: lines };
    }
    return sourceLineIndex;
  };
  // The page's own style sheets in the body are those after this script: the
  // program puts them there, after everything of the note. An update keeps
  // them; a sheet of the note's own is markup like any other, and goes when
  // the new page has none (a fresh load of the same text would have none).
  // Marked before any update, by a mark no markup can give itself.
  var ownScript = fromDocument('currentScript');
  fromDocument('addEventListener')('DOMContentLoaded', function() {
    Array.prototype.forEach.call(fromDocument('querySelectorAll')('body style'), function(sheet) {
      if (ownScript && (ownScript.compareDocumentPosition(sheet) & Node.DOCUMENT_POSITION_FOLLOWING))
        sheet._tpOwn = true;
    });
  });
  function isProtected(node) {
    return node._tpOwn === true;
  }
  // Whether a shown element stands for `to` as it is: whole unchanged blocks
  // are skipped without walking them node by node; so is a formula or
  // diagram drawn from the same source, and an element a script of the page
  // changed after it arrived, which keeps a copy of itself as it arrived
  // (_tpPristine).
  function standsFor(from, to) {
    if (from.isEqualNode(to) || isRenderedMath(from, to)) return true;
    if (from._tpPristine && from._tpPristine.isEqualNode(to)) return true;
    if (from.classList && from.classList.contains('mermaid') && from.querySelector('svg')) {
      var source = from.getAttribute('data-original') || from.textContent;
      if (source.trim() === to.textContent.trim()) return true;
    }
    return false;
  }
  // What the user gave elements of the page: text typed, a choice made, a
  // box scrolled. A whole-body update matches elements by place, so one may
  // take the place of another (an input removed, the next one in its
  // place): an element keeps what it was given only where it surely is
  // itself after the update, and starts as on a fresh page everywhere else.
  var touched = new Set();
  function touch(event) { if (event.target && event.target.nodeType === 1) touched.add(event.target); }
  fromDocument('addEventListener')('input', touch, true);
  fromDocument('addEventListener')('change', touch, true);
  fromDocument('addEventListener')('scroll', function(event) {
    var target = event.target;
    if (target && target.nodeType === 1 && (target.scrollTop || target.scrollLeft)) touched.add(target);
  }, { capture: true, passive: true });
  // Whether the shown node `from` and the new node `to` are the same, down to
  // what differs only where a script of the page changed it, and to the
  // source lines that lines put in or taken out above move.
  function sameAsArrived(from, to) {
    if (!from || !to) return false;
    if (from.nodeType !== 1 || to.nodeType !== 1) return from.isEqualNode(to);
    if (standsFor(from, to)) return true;
    if (from.nodeName !== to.nodeName || from.attributes.length !== to.attributes.length) return false;
    for (var i = 0; i < from.attributes.length; i++) {
      var attribute = from.attributes[i];
      if (attribute.name !== 'data-source-line' && to.getAttribute(attribute.name) !== attribute.value) return false;
    }
    var a = from.firstChild, b = to.firstChild;
    for (; a && b; a = a.nextSibling, b = b.nextSibling) if (!sameAsArrived(a, b)) return false;
    return !a && !b;
  }
  // An article's top-level blocks in order, a run's as its own; a block of a
  // run that never came back is unknown (null).
  function blocksOf(article) {
    var blocks = [];
    for (var c = article ? article.firstElementChild : null; c; c = c.nextElementSibling) {
      if (!isRun(c)) { blocks.push(c); continue; }
      var parked = c._tpParked;
      if (!parked) Array.prototype.push.apply(blocks, c.children);
      else if (typeof parked.content !== 'string') Array.prototype.push.apply(blocks, parked.content.children);
      else for (var k = 0; k < parked.count; k++) blocks.push(null);
    }
    return blocks;
  }
  // The elements given something that stay themselves when the shown
  // article's blocks give way to `nextArticle`'s, which the update matches by
  // place: those in an unchanged block that no reading of the change could
  // move. The change is read as one run of blocks taken out and put in
  // between an unchanged start and end. Where as many blocks come as go, the
  // blocks of both stay in place; else those of the end move, and where the
  // start and end overlap, the change could stand anywhere in the overlap.
  function keptThroughUpdate(shownArticle, nextArticle) {
    var kept = new Set();
    var shown = blocksOf(shownArticle), next = blocksOf(nextArticle);
    var place = new Map();
    shown.forEach(function(block, i) { if (block) place.set(block, i); });
    var at = new Map(), first = Infinity, last = -1;
    touched.forEach(function(element) {
      if (!element.isConnected) { touched.delete(element); return; }
      var block = element;
      while (block && !place.has(block)) block = block.parentElement;
      if (!block) return;
      var index = place.get(block);
      at.set(element, index);
      first = Math.min(first, index);
      last = Math.max(last, index);
    });
    if (last < 0) return kept;
    var shorter = Math.min(shown.length, next.length);
    var start = 0;
    while (start <= last && start < shorter && sameAsArrived(shown[start], next[start])) ++start;
    var end = 0;
    while (end < shorter - first && sameAsArrived(shown[shown.length - 1 - end], next[next.length - 1 - end])) ++end;
    var inPlace = shown.length === next.length;
    at.forEach(function(index, element) {
      if (inPlace ? index < start || index >= shorter - end : index < start && index < shorter - end) kept.add(element);
    });
    return kept;
  }
  // An element that takes another's place starts as it does on a fresh page.
  function startFresh(element) {
    if (element.scrollTop || element.scrollLeft) { element.scrollTop = 0; element.scrollLeft = 0; }
    var name = element.localName;
    try {
      if (name === 'input' && (element.type === 'checkbox' || element.type === 'radio'))
        element.checked = element.defaultChecked;
      else if (name === 'input')
        element.value = element.type === 'file' ? '' : element.defaultValue;
      else if (name === 'textarea')
        element.value = element.defaultValue;
    } catch (e) {}
    if (name === 'select') {
      Array.prototype.forEach.call(element.options, function(option) { option.selected = option.defaultSelected; });
      if (!element.multiple && element.selectedIndex < 0) {
        var chosen = Array.prototype.find.call(element.options, function(option) { return !option.disabled; });
        if (chosen) chosen.selected = true;
      }
    }
  }
  // Groups the new page's article as the shown one is grouped, so that the
  // morph compares run with run and the runs keep their measured margins.
  function groupLike(shown, next) {
    var sizes = [];
    for (var c = shown.firstElementChild; c; c = c.nextElementSibling) if (isRun(c)) sizes.push(runBlocks(c));
    var runs = [];
    intoRuns(next, function(i) { return i < sizes.length - 1 ? sizes[i] : Infinity; }, function() {
      var run = fromDocument('createElement', next.ownerDocument)('div');
      run.className = 'tp-run';
      runs.push(run);
      return run;
    });
    runs.forEach(function(run) { next.appendChild(run); });
  }
  window.updateBodyContentBase64 = function(b64) {
    var doc = new DOMParser().parseFromString(decodeBase64UTF8(b64), 'text/html');
    var y = window.pageYOffset;
    sourceLineIndex = null;
    var shownArticle = articleElement();
    var nextArticle = fromDocument('querySelector', doc)('body > article.markdown-body');
    var grouped = shownArticle && nextArticle && isGrouped(shownArticle);
    if (grouped) {
      groupLike(shownArticle, nextArticle);
      nextArticle.setAttribute('style', shownArticle.getAttribute('style') || '');
    }
    var keptState = touched.size ? keptThroughUpdate(shownArticle, nextArticle) : null;
    if (typeof morphdom !== 'undefined') {
      morphdom(fromDocument('body'), fromDocument('body', doc), {
        childrenOnly: true,
        // Elements are matched by place, never by id: ids are the note's to
        // give, two elements may share one, and an element matched by an id
        // another element also has was never taken out of the page.
        getNodeKey: function() { return undefined; },
        onBeforeElUpdated: function(from, to) {
          if (isProtected(from)) return false;
          if (isRun(from) && isRun(to)) {
            to.setAttribute('style', from.getAttribute('style') || '');
            to.className = from.className;
            // A parked run takes the new blocks as they come, still parked.
            if (isParked(from)) { reparkWith(from, to); return false; }
          }
          return !standsFor(from, to);
        },
        onBeforeNodeDiscarded: function(node) { return !isProtected(node); }
      });
    } else {
      // Nodes move over as parsed: markup is never serialised and parsed again.
      Array.prototype.slice.call(fromDocument('body').childNodes).forEach(function(node) {
        if (!isProtected(node)) fromDocument('body').removeChild(node);
      });
      fromDocument('body').append.apply(fromDocument('body'), Array.prototype.slice.call(fromDocument('body', doc).childNodes));
    }
    if (keptState) {
      touched.forEach(function(element) {
        if (keptState.has(element)) return;
        touched.delete(element);
        if (element.isConnected) startFresh(element);
      });
    }
    var article = articleElement();
    // Any run's edges may have changed: all are measured again.
    if (grouped && article) {
      var runs = Array.prototype.filter.call(article.children, isRun);
      tidyRuns(runs, true);
      watchRuns(runs);
    } else {
      ownGlobal('_groupArticle')(RUN_MIN_BLOCKS);
    }
    window.scrollTo(0, y);
    renderNewDiagramsAndMath(y, [fromDocument('documentElement')]);
    // The program learns that the page took the update (a page without this
    // function, or one that failed on the way, is loaded anew).
    return true;
  };
  // Elements matching `selector` in or at the given roots.
  function within(roots, selector) {
    var found = [];
    roots.forEach(function(root) {
      if (root.matches && root.matches(selector)) found.push(root);
      if (root.querySelectorAll) Array.prototype.push.apply(found, root.querySelectorAll(selector));
    });
    return found;
  }
  // Draws the diagrams given; once they are drawn, the page goes back to `y`
  // when one is given. The promise settles when they are drawn or failed.
  var diagramSerial = 0;
  function drawDiagrams(nodes, y) {
    if (!nodes.length) return Promise.resolve();
    nodes.forEach(function(e) {
      e.id = 'mermaid-' + (++diagramSerial);
      e.removeAttribute('data-processed');
      if (!e.hasAttribute('data-original')) e.setAttribute('data-original', e.textContent);
    });
    try {
      return Promise.resolve(mermaid.run({ nodes: nodes })).then(function() {
        if (y != null) window.scrollTo(0, y);
      }, function() {});
    } catch (e) {
      return Promise.resolve();
    }
  }
  function isUndrawnDiagram(e) {
    return e.isConnected && !e.querySelector('svg') && !e.hasAttribute('data-processed');
  }
  // A page's diagrams are drawn as they near the view, not all by Mermaid as
  // the page loads: fifty diagrams take seconds, of which the view shows two
  // or three, and a diagram far down may never be looked at. A diagram is
  // drawn once it comes within a view's height of the view (as the blocks of
  // a long article's runs come back), those that come together in one go.
  if (typeof mermaid !== 'undefined') {
    mermaid.startOnLoad = false;
    var diagramWatch = null;
    window.addEventListener('load', function() {
      // What Mermaid itself would have drawn on load.
      var undrawn = Array.prototype.filter.call(fromDocument('querySelectorAll')('.mermaid'), isUndrawnDiagram);
      if (!undrawn.length) return;
      if (typeof IntersectionObserver === 'undefined') { drawDiagrams(undrawn); return; }
      diagramWatch = new IntersectionObserver(function(entries) {
        var near = [];
        entries.forEach(function(entry) {
          if (!entry.isIntersecting) return;
          diagramWatch.unobserve(entry.target);
          if (isUndrawnDiagram(entry.target)) near.push(entry.target);
        });
        drawDiagrams(near);
      }, { rootMargin: NEAR_MARGIN });
      undrawn.forEach(function(e) { diagramWatch.observe(e); });
    });
  }
  // Diagrams and formulas that came in with an update (under `roots`);
  // rendered ones stay. Once the diagrams are drawn, the page goes back to
  // `y` when one is given.
  function renderNewDiagramsAndMath(y, roots) {
    if (typeof mermaid !== 'undefined')
      drawDiagrams(within(roots, 'pre.mermaid').filter(function(e) { return !e.querySelector('svg'); }), y);
    if (typeof katex !== 'undefined') {
      within(roots, '.math-display').forEach(function(e) {
        if (!e.querySelector('.katex')) ownGlobal('_renderMath')(e, true);
      });
      within(roots, '.math-inline').forEach(function(e) {
        if (!e.querySelector('.katex')) ownGlobal('_renderMath')(e, false);
      });
    }
  }
  // Large pages. Every layout and paint after an edit walks the whole page,
  // and a long document's page holds thousands of blocks (and, with formulas,
  // tens of thousands of positioned boxes): an edit of one line cost the page
  // hundreds of milliseconds. So the blocks of a long article go in runs of
  // RUN_BLOCKS, and the engine skips the runs out of view. A run is its own
  // formatting context, so the margins that meet at its edges no longer
  // collapse: each run's top margin takes back the smaller of the two, and the
  // page looks exactly as before. Runs reach sideways into the body's padding,
  // so that what overflows a block a little is not cut at the run's edge.
  //
  // Runs far from the view are parked: their blocks leave the page for a
  // detached fragment and the run keeps only its height, so that a long
  // document costs the engine the layout and the work of what is near the
  // view. Parked blocks are moved out and back as nodes, never written out as
  // markup and parsed again: a second parse of the same markup can make
  // different elements (and run script where the first made none). A run comes
  // back, with its formulas and diagrams rendered, as it nears the view. A run
  // parked before it was ever laid out has an estimated height, from the
  // heights of the runs laid out so far.
  var RUN_BLOCKS = @RUN_BLOCKS@, RUN_MIN_BLOCKS = @RUN_MIN_BLOCKS@;
  // A run within one view's height of the view is brought back; one more than
  // three views' heights away is parked (the gap between keeps a run at the
  // edge from going back and forth).
  var NEAR_MARGIN = '100% 0px 100% 0px', FAR_MARGIN = '300% 0px 300% 0px';
  function isRun(node) { return node && node.nodeType === 1 && node.classList.contains('tp-run'); }
  function articleElement() { return fromDocument('querySelector')('body > article.markdown-body'); }
  function isParked(run) { return !!run._tpParked; }
  function runBlocks(run) { return run._tpParked ? run._tpParked.count : run.childElementCount; }
  // A parked run's blocks: its own nodes in a fragment, or, for a run that
  // arrived parked and was never shown, the markup it arrived with, parsed
  // once when the run first comes back.
  function firstSourceLine(content) {
    if (typeof content !== 'string') {
      var element = content.querySelector('[data-source-line]');
      return element ? parseInt(element.getAttribute('data-source-line'), 10) : -1;
    }
    var match = /data-source-line="([0-9]+)/.exec(content);
    return match ? parseInt(match[1], 10) : -1;
  }
  function parkedHolds(parked, id) {
    if (typeof parked.content !== 'string') return !!parked.content.getElementById(id);
    return parked.content.indexOf('id="' + id.replace(/&/g, '&amp;').replace(/"/g, '&quot;') + '"') >= 0;
  }
  // Height estimates: pixels per character of a run's HTML as it arrived,
  // learnt from the runs laid out. Blocks grouped on the page weigh their
  // text twice, about what their markup would weigh.
  var pxPerWeight = 0.1, laidHeight = 0, laidWeight = 0;
  function weightOf(content) { return typeof content === 'string' ? content.length : 2 * content.textContent.length; }
  function parkedState(content, blocks, estimated, weight) {
    return { content: content, count: blocks, estimated: estimated, weight: weight, firstLine: firstSourceLine(content) };
  }
  // Parks a run holding `content` (`blocks` top-level blocks) at `height`,
  // or at an estimated height when none is given.
  function setParked(run, content, blocks, height) {
    var estimated = height == null;
    var weight = estimated ? weightOf(content) : 0;
    run._tpParked = parkedState(content, blocks, estimated, weight);
    run._tpWeight = 0;
    run._tpUndrawn = false;
    run.style.height = Math.max(1, Math.round(estimated ? weight * pxPerWeight : height)) + 'px';
    run.textContent = '';
    sourceLineIndex = null;
    if (farObserver) farObserver.unobserve(run);
  }
  function nodesOf(element) {
    var fragment = fromDocument('createDocumentFragment')();
    fragment.append.apply(fragment, Array.prototype.slice.call(element.childNodes));
    return fragment;
  }
  function park(run, height) {
    if (isParked(run) || !run.firstChild) return;
    var blocks = run.childElementCount;
    setParked(run, nodesOf(run), blocks, height);
  }
  // A parked run takes `from`'s blocks in place of its own and stays parked.
  function reparkWith(run, from) {
    var parked = run._tpParked;
    var blocks = from.childElementCount;
    var content = nodesOf(from);
    // New blocks may end in another margin than the one remembered.
    if (typeof parked.content === 'string' || !parked.content.isEqualNode(content)) run._tpGapBelow = null;
    run._tpParked = parkedState(content, blocks, parked.estimated, parked.weight);
  }
  // Brings a parked run's blocks back, its formulas and diagrams not drawn
  // yet: a patch or a measurement far from the view needs only the blocks.
  // False when it was not parked.
  function unpark(run) {
    var parked = run._tpParked;
    if (!parked) return false;
    run._tpParked = null;
    // Until it is measured, a run the engine skips keeps the height it had.
    if (!run.style.containIntrinsicSize) run.style.containIntrinsicSize = run.style.height;
    run.style.height = '';
    var content = parked.content;
    if (typeof content === 'string') {
      // Parsed as a patch is: inert, once.
      var template = fromDocument('createElement')('template');
      template.innerHTML = content;
      content = template.content;
    }
    run.appendChild(content);
    run._tpUndrawn = true;
    if (parked.estimated) run._tpWeight = parked.weight;
    sourceLineIndex = null;
    // Brought back for a patch or a jump far from the view, it is parked
    // again when it stays there.
    if (farObserver) { farObserver.unobserve(run); farObserver.observe(run); }
    return true;
  }
  // Brings runs near the view (or asked for) back whole, with their formulas
  // and diagrams, and measures them.
  function reveal(runs) {
    var shown = runs.filter(function(run) {
      if (!unpark(run) && !run._tpUndrawn) return false;
      run._tpUndrawn = false;
      // The reader may be scrolling on: the page keeps its place by itself.
      renderNewDiagramsAndMath(null, [run]);
      return true;
    });
    if (shown.length) settleShown(shown);
  }
  // Measures runs just brought back (and the runs after them, whose top
  // margins meet theirs) and learns from those whose height was estimated.
  function settleShown(runs) {
    var settle = runs.slice();
    runs.forEach(function(run) {
      var following = run.nextElementSibling;
      if (isRun(following) && !isParked(following) && settle.indexOf(following) < 0) settle.push(following);
    });
    settleRuns(settle);
    var learnt = false;
    runs.forEach(function(run) {
      if (!run._tpWeight) return;
      laidHeight += run.getBoundingClientRect().height;
      laidWeight += run._tpWeight;
      run._tpWeight = 0;
      learnt = true;
    });
    if (!learnt || !laidWeight) return;
    var rate = laidHeight / laidWeight;
    if (Math.abs(rate - pxPerWeight) < 0.05 * pxPerWeight) return;
    pxPerWeight = rate;
    var article = articleElement();
    for (var c = article ? article.firstElementChild : null; c; c = c.nextElementSibling) {
      if (isRun(c) && c._tpParked && c._tpParked.estimated)
        c.style.height = Math.max(1, Math.round(c._tpParked.weight * pxPerWeight)) + 'px';
    }
  }
  var nearObserver = null, farObserver = null;
  function watchRuns(runs) {
    if (typeof IntersectionObserver === 'undefined') return;
    if (!nearObserver) {
      nearObserver = new IntersectionObserver(function(entries) {
        entries.forEach(function(entry) {
          var run = entry.target;
          run._tpNear = entry.isIntersecting;
          // Near the view the engine draws it, and keeps its size up to date.
          var size = run.style.containIntrinsicSize;
          if (run._tpNear && keepsSkippedSize && size && size.indexOf('auto') !== 0)
            run.style.containIntrinsicSize = 'auto ' + size;
        });
        reveal(entries.filter(function(entry) { return entry.isIntersecting && entry.target.parentNode; })
                      .map(function(entry) { return entry.target; }));
      }, { rootMargin: NEAR_MARGIN });
      farObserver = new IntersectionObserver(function(entries) {
        var far = [];
        entries.forEach(function(entry) {
          var run = entry.target;
          if (!entry.isIntersecting && run.parentNode && !isParked(run) && run.firstChild) far.push(run);
        });
        // All heights first, then all changes: one layout.
        var heights = far.map(function(run) { return run.getBoundingClientRect().height; });
        far.forEach(function(run, i) { park(run, heights[i]); });
      }, { rootMargin: FAR_MARGIN });
    }
    // A parked run is far already: only the runs on the page are watched for
    // going far, so that each frame after a change checks a few runs for
    // that, not every run of a long page.
    runs.forEach(function(run) {
      nearObserver.observe(run);
      if (!isParked(run)) farObserver.observe(run);
    });
  }
  // The run holding a source line is brought back, so that the line can be
  // found on the page.
  window._revealSourceLine = function(line) {
    var article = articleElement();
    var holder = null;
    for (var c = article ? article.firstElementChild : null; c; c = c.nextElementSibling) {
      if (!isRun(c)) continue;
      var first = c._tpParked ? c._tpParked.firstLine : -1;
      if (!c._tpParked) {
        var element = c.querySelector('[data-source-line]');
        if (element) first = parseInt(element.getAttribute('data-source-line'), 10);
      }
      if (first >= 0 && first <= line) holder = c; else if (first > line) break;
    }
    if (holder) reveal([holder]);
  };
  // A link within the page (a footnote, the table of contents) may point into
  // a parked run: the run comes back first, and the link then goes on.
  fromDocument('addEventListener')('click', function(event) {
    var link = event.target && event.target.closest ? event.target.closest('a[href^="#"]') : null;
    var id = '';
    try { id = link ? decodeURIComponent(link.getAttribute('href').slice(1)) : ''; } catch (e) { return; }
    if (!id || fromDocument('getElementById')(id)) return;
    var article = articleElement();
    for (var c = article ? article.firstElementChild : null; c; c = c.nextElementSibling) {
      if (isRun(c) && c._tpParked && parkedHolds(c._tpParked, id)) { reveal([c]); return; }
    }
  }, true);
  // Every parked run brought back at once (the tests read the whole page).
  window._showAllRuns = function() {
    var article = articleElement();
    reveal(article ? Array.prototype.filter.call(article.children, isRun) : []);
  };
  function isGrouped(article) { return isRun(article.firstElementChild); }
  // The article's top-level blocks as the program counts them, and where the
  // blocks at `indices` stand (null past the end), in one walk over the
  // article: a long page has hundreds of runs, and this runs at every patch.
  function placesOf(article, indices) {
    var places = indices.map(function() { return null; });
    var count = 0;
    for (var c = article.firstElementChild; c; c = c.nextElementSibling) {
      var size = isRun(c) ? runBlocks(c) : 1;
      for (var k = 0; k < indices.length; k++) {
        if (indices[k] >= count && indices[k] < count + size) places[k] = { holder: c, offset: indices[k] - count };
      }
      count += size;
    }
    return { count: count, places: places };
  }
  // The block at a place found by placesOf; its run comes back if parked.
  function blockAtPlace(place) {
    if (!place) return null;
    if (!isRun(place.holder)) return place.holder;
    unpark(place.holder);
    return place.holder.children[place.offset];
  }
  function nextBlock(block) {
    if (block.nextElementSibling) return block.nextElementSibling;
    var run = block.parentNode;
    if (!isRun(run)) return null;
    for (var c = run.nextElementSibling; c; c = c.nextElementSibling)
      if (!isRun(c)) return c; else if (runBlocks(c)) { unpark(c); return c.firstElementChild; }
    return null;
  }
  function newRun() {
    var run = fromDocument('createElement')('div');
    run.className = 'tp-run';
    return run;
  }
  // Moves all of `from`'s nodes into runs from `nextRun`, a new run before
  // every `size(i)` elements (text between blocks goes along with them).
  function intoRuns(from, size, nextRun) {
    var run = null, inRun = 0, made = 0;
    var nodes = Array.prototype.slice.call(from.childNodes);
    nodes.forEach(function(node) {
      if (node.nodeType === 1 && (!run || inRun >= (typeof size === 'function' ? size(made - 1) : size))) {
        run = nextRun(); inRun = 0; ++made;
      }
      if (!run) { run = nextRun(); inRun = 0; ++made; }
      if (node.nodeType === 1) ++inRun;
      run.appendChild(node);
    });
  }
  function runSide() {
    var style = getComputedStyle(fromDocument('body'));
    var side = Math.min(parseFloat(style.paddingLeft) || 0, parseFloat(style.paddingRight) || 0, 48);
    return Math.max(0, Math.floor(side));
  }
  // Whether the engine can keep the size a skipped run had when last drawn.
  var keepsSkippedSize = (function() {
    var probe = fromDocument('createElement')('div');
    probe.style.containIntrinsicSize = 'auto 1px';
    return probe.style.containIntrinsicSize !== '';
  })();
  // The space between a run's last block and its end: that block's margin.
  function gapBelow(run) {
    var last = run.lastElementChild;
    return last ? run.getBoundingClientRect().bottom - last.getBoundingClientRect().bottom : 0;
  }
  // Measures the given runs as laid out in full (a skipped run shows only its
  // placeholder size) and sets each one's margin and placeholder height.
  // With `parkFar`, a run known to be away from the view is parked at once at
  // the height measured: the engine would keep the size it last drew it at.
  function settleRuns(runs, parkFar) {
    runs = runs.filter(function(run) { return run.parentNode && !isParked(run); });
    // The margin at a run's top meets the last block of the run before it: a
    // parked run remembers that block's margin, unless it was never laid out.
    runs.forEach(function(run) {
      var previous = run.previousElementSibling;
      if (isRun(previous) && isParked(previous) && previous._tpGapBelow == null) unpark(previous);
    });
    var article = articleElement();
    if (article && !article.style.getPropertyValue('--tp-run-side'))
      article.style.setProperty('--tp-run-side', runSide() + 'px');
    // A run before them that is not measured again keeps the margin it was
    // measured with: laying it out in full for it would cost more than all
    // the rest.
    function remembered(previous) {
      return isParked(previous) || (runs.indexOf(previous) < 0 && previous._tpGapBelow != null
                                    && previous.lastElementChild === previous._tpLast);
    }
    var shown = [];
    function show(r) {
      if (isRun(r) && !isParked(r) && shown.indexOf(r) < 0) { r.style.contentVisibility = 'visible'; shown.push(r); }
    }
    runs.forEach(function(run) {
      var previous = run.previousElementSibling;
      if (isRun(previous) && !remembered(previous)) show(previous);
      show(run);
    });
    var measured = runs.map(function(run) {
      var previous = run.previousElementSibling;
      var take = 0;
      if (isRun(previous) && run.firstElementChild) {
        var above = remembered(previous) ? previous._tpGapBelow : gapBelow(previous);
        // Remembered for when it is parked again (without it, the next patch
        // would bring it back once more).
        previous._tpGapBelow = above;
        if (!isParked(previous)) previous._tpLast = previous.lastElementChild;
        var below = run.firstElementChild.getBoundingClientRect().top - run.getBoundingClientRect().top;
        if (above > 0 && below > 0) take = Math.min(above, below);
      }
      return { take: take, height: run.getBoundingClientRect().height, gap: gapBelow(run) };
    });
    runs.forEach(function(run, i) {
      run._tpGapBelow = measured[i].gap;
      run._tpFirst = run.firstElementChild;
      run._tpLast = run.lastElementChild;
      run.style.marginTop = measured[i].take ? (-measured[i].take) + 'px' : '';
      // The size the engine last drew a run at is kept only for a run near the
      // view; one away from it may have changed since it was drawn.
      run.style.containIntrinsicSize = (keepsSkippedSize && run._tpNear ? 'auto ' : '')
        + Math.max(1, Math.round(measured[i].height)) + 'px';
    });
    shown.forEach(function(r) { r.style.contentVisibility = ''; });
    runs.forEach(function(run, i) {
      run.classList.add('tp-lazy');
      if (parkFar && run._tpNear === false) park(run, measured[i].height);
    });
  }
  // Puts a long article's blocks into runs, not yet measured; the runs made.
  function groupBlocks(minBlocks) {
    var article = articleElement();
    if (!article || isGrouped(article) || article.children.length < minBlocks) return [];
    var runs = [], fragment = fromDocument('createDocumentFragment')();
    intoRuns(article, RUN_BLOCKS, function() {
      var run = newRun();
      runs.push(run);
      fragment.appendChild(run);
      return run;
    });
    article.appendChild(fragment);
    sourceLineIndex = null;
    return runs;
  }
  // Groups a long article's blocks into runs; true when it did.
  window._groupArticle = function(minBlocks) {
    var runs = groupBlocks(minBlocks);
    if (runs.length) {
      settleRuns(runs);
      watchRuns(runs);
    }
    return runs.length > 0;
  };
  // A long article's runs arrive parked (see parkedLongArticle): the engine
  // never builds or lays out the whole article. One that arrives whole (the
  // program could not find its blocks) is grouped and parked here, before
  // its formulas are rendered. The runs near the view then come back and are
  // measured as the view settles.
  fromDocument('addEventListener')('DOMContentLoaded', function() {
    var article = articleElement();
    var runs = article ? Array.prototype.filter.call(article.children, function(c) {
      return isRun(c) && c.hasAttribute('data-tp-blocks');
    }) : [];
    if (runs.length) {
      runs.forEach(function(run) {
        var payload = run.querySelector('script[type="text/x-tp-run"]');
        var blocks = parseInt(run.getAttribute('data-tp-blocks'), 10) || 0;
        run.removeAttribute('data-tp-blocks');
        setParked(run, payload ? decodeBase64UTF8(payload.textContent) : '', blocks);
      });
    } else {
      runs = groupBlocks(RUN_MIN_BLOCKS);
      runs.forEach(function(run) { park(run); });
    }
    if (runs.length) watchRuns(runs);
  });
  // A run grown past twice its size (a large paste) is split again.
  function splitRun(run) {
    var made = [];
    while (run.childElementCount > 2 * RUN_BLOCKS) {
      var next = newRun();
      while (run.childElementCount > RUN_BLOCKS) next.insertBefore(run.lastElementChild, next.firstChild);
      run.parentNode.insertBefore(next, run.nextSibling);
      made.push(next);
      if (next.childElementCount > 2 * RUN_BLOCKS) run = next; else break;
    }
    return made;
  }
  // After blocks changed in these runs: empty runs go, long ones split, and
  // the margins at their edges and their sizes are measured again. Where the
  // engine keeps a skipped run's last size itself, only a run whose first or
  // last block changed is measured again (a change inside costs no extra
  // layout), unless `all` asks for every one.
  function tidyRuns(touched, all) {
    var settle = [];
    touched.forEach(function(run) {
      if (!run.parentNode) return;
      var following = run.nextElementSibling;
      if (!runBlocks(run)) {
        run.parentNode.removeChild(run);
      } else if (!isParked(run) || (runBlocks(run) > 2 * RUN_BLOCKS && unpark(run))) {
        var made = splitRun(run);
        made.forEach(function(piece) { piece._tpUndrawn = run._tpUndrawn; });
        var whole = all || !keepsSkippedSize || made.length > 0;
        if (whole || run.firstElementChild !== run._tpFirst) settle.push(run);
        Array.prototype.push.apply(settle, made);
        watchRuns(made);
        if (!whole && run.lastElementChild === run._tpLast) return;
      }
      while (following && !isRun(following)) following = following.nextElementSibling;
      if (following) settle.push(following);
    });
    settle = settle.filter(function(run, i) { return run.parentNode && settle.indexOf(run) === i; });
    if (settle.length) settleRuns(settle, true);
  }
  // The blocks an edit changed, in place of `removeCount` top-level blocks of
  // the article from `start`; false when the page is not as the program
  // believes (it then sends the whole page).
  window._patchBlocksBase64 = function(start, oldCount, removeCount, b64) {
    var article = articleElement();
    if (!article) return false;
    var found = placesOf(article, [removeCount > 0 ? start : -1, start - 1, start + removeCount]);
    if (found.count !== oldCount) return false;
    var template = fromDocument('createElement')('template');
    template.innerHTML = decodeBase64UTF8(b64);
    var y = window.pageYOffset;
    var first = blockAtPlace(found.places[0]);
    var previous = blockAtPlace(found.places[1]);
    var after = blockAtPlace(found.places[2]);
    var old = [];
    for (var block = first; block && old.length < removeCount; block = nextBlock(block)) old.push(block);
    var touched = [];
    function touch(node) { if (isRun(node) && touched.indexOf(node) < 0) touched.push(node); }
    var inserted = Array.prototype.slice.call(template.content.children);
    var parent = first ? first.parentNode : previous ? previous.parentNode : after ? after.parentNode : article;
    touch(parent);
    parent.insertBefore(template.content, first || (previous ? previous.nextSibling : after));
    old.forEach(function(node) {
      var gap = node.previousSibling;
      if (gap && gap.nodeType === 3 && !gap.data.trim()) gap.parentNode.removeChild(gap);
      touch(node.parentNode);
      node.parentNode.removeChild(node);
    });
    if (touched.length) tidyRuns(touched);
    sourceLineIndex = null;
    window.scrollTo(0, y);
    renderNewDiagramsAndMath(y, inserted);
    return true;
  };
})();
