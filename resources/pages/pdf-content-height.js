(function () {
    var maxBottom = 0;
    var elements = fromDocument('querySelectorAll')('body > *, article > *');
    for (var i = 0; i < elements.length; i++) {
        var rect = elements[i].getBoundingClientRect();
        if (rect.height > 0 && rect.bottom > maxBottom)
            maxBottom = rect.bottom;
    }
    if (maxBottom === 0)
        maxBottom = fromDocument('body').getBoundingClientRect().height;
    return Math.ceil(maxBottom) + 1;
})()
