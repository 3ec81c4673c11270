document.fonts.status === 'loaded' && Array.from(document.images).every(function (img) { return img.complete; })
