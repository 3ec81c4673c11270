// The height of the diagram page's content, in CSS pixels: what the view is
// made as tall as before the picture is taken.
(function () {
    return fromDocument('body').scrollHeight;
})()
