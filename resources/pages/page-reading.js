  // How every script of the program's pages reads the page, put at the top
  // of each one's function as the script is read (PageAssets): a script
  // never reads a member off `document` itself, nor a global of the page by
  // its bare name. A picture a note names after a member of the document
  // (`<img name="body">`) takes that member's place on the document, and an
  // element a note gives the id of a global nothing has set stands in for
  // that global.
  //
  // A member of a document (`document`, or `of`) as its interfaces define
  // it: their prototypes hold the real members. A method comes bound.
  function fromDocument(name, of) {
    var target = of || document;
    var value = Reflect.get(Document.prototype, name, target);
    return typeof value === 'function' ? value.bind(target) : value;
  }
  // A global of the page (its libraries, or what the program's scripts keep
  // between runs), read only as the window's own property.
  function ownGlobal(name) {
    var held = Object.getOwnPropertyDescriptor(window, name);
    return held ? held.value : undefined;
  }
  // Text the program hands a page as base64 of its UTF-8 bytes, so that no
  // character of it can end the script it stands in.
  function decodeBase64UTF8(b64) {
    var binary = atob(b64);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return new TextDecoder('utf-8').decode(bytes);
  }
