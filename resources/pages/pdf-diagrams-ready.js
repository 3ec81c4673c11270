Array.from(document.querySelectorAll('pre.mermaid')).every(function(el) { return el.querySelector('svg') || el.getAttribute('data-processed'); })
