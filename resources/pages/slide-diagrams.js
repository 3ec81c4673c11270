if (window.mermaid) { mermaid.initialize({ startOnLoad: false, theme: 'dark' }); mermaid.run(); }
