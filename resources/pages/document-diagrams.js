(function () {
    var mermaid = ownGlobal('mermaid');
    if (!mermaid) return;
    mermaid.initialize({
        startOnLoad: true,
        secure: @SECURE_KEYS@,
        theme: '@THEME@',
        themeVariables: {
            background: 'transparent',
            textColor: '@TEXT_COLOR@',
            titleColor: '@TEXT_COLOR@',
            fontFamily: '-apple-system, BlinkMacSystemFont, sans-serif'
        },
        flowchart: { useMaxWidth: true },
        sequence: { useMaxWidth: true }
    });
})();
