(function () {
    var pre = fromDocument('querySelector')('pre.mermaid');
    var mermaid = ownGlobal('mermaid');
    if (!mermaid) {
        pre.setAttribute('data-render-failed', '');
        return;
    }
    var source = JSON.parse(fromDocument('getElementById')('diagram-source').textContent)[0];
    mermaid.initialize({
        startOnLoad: false,
        securityLevel: 'strict',
        secure: @SECURE_KEYS@,
        theme: 'default',
        flowchart: { useMaxWidth: true },
        sequence: { useMaxWidth: true }
    });
    mermaid.render('diagram', source).then(function (result) {
        pre.innerHTML = result.svg;
        pre.setAttribute('data-processed', 'true');
    }, function () {
        pre.setAttribute('data-render-failed', '');
    });
})();
