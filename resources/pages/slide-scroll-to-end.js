(function () {
    window.scrollTo(0, fromDocument('body').scrollHeight);
})()
