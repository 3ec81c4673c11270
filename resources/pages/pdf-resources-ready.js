(function () {
    return fromDocument('fonts').status === 'loaded'
        && Array.prototype.every.call(fromDocument('images'), function (img) { return img.complete; });
})()
