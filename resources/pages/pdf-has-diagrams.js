document.querySelectorAll('pre.mermaid').length > 0
