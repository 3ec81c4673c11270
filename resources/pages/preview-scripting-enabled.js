// Whether the page's own world runs scripts, asked from the program's world
// (where it runs whatever the page's setting): the engine parses what a
// noscript element holds as markup only while scripting is off.
(function() {
  var probe = fromDocument('createElement')('div');
  probe.innerHTML = '<noscript><i></i></noscript>';
  return probe.querySelector('i') === null;
})()
