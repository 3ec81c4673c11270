(function () {
    fromDocument('addEventListener')('click', function(event) {
        var target = event.target && event.target.closest ? event.target.closest('[data-action]') : null;
        if (!target) return;
        var action = target.getAttribute('data-action');
        var message = { type: action };
        if (action === 'openRecent') {
            message.path = target.getAttribute('data-path');
            if (!message.path) return;
        } else if (action !== 'openFile' && action !== 'openUserGuide') {
            return;
        }
        ownGlobal('webkit').messageHandlers.fileHandler.postMessage(message);
    });
})();
