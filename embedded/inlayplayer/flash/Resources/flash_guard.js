// What the Flash runtime's script is given in place of the page's own
// ways out, before it runs. A movie's script reaches the page only through
// the runtime's external calls, and those reach the page's own functions
// (SetFrame, StartMovie, PauseMovie, GotoFrame) and nothing else, with
// values in their range only (the box's own size, a frame): no script is
// evaluated, no other name looked up, nothing but plain values passed,
// nothing handed back. The runtime's libraries are read from the
// files given (by name: their file addresses), answered as a server
// would, since the runtime refuses a file's answer. A function expression:
// the runtime's wrapper calls it with the libraries and keeps what it
// answers out of the page's reach.
(function (libraries) {
  'use strict';
  var page = window;
  var pageFunctions = ['SetFrame', 'StartMovie', 'PauseMovie', 'GotoFrame'];
  var pageFetch = window.fetch.bind(window);
  var has = Object.prototype.hasOwnProperty;
  // The player hears of the first call refused, once: "refused call NAME"
  // for a name other than the page's functions, "refused values NAME" for
  // one of them given values out of its range, "refused script" for a
  // text to evaluate.
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers ? handlers.qvxflash : null;
  var refusedOnce = false;
  function refuse(what) {
    if (refusedOnce || !handler) return;
    refusedOnce = true;
    try {
      handler.postMessage(what);
    } catch (e) {
      // the player is gone
    }
  }

  // What each of the page's functions takes from a movie: the box's own
  // size at most (whole pixels, none below 0), a frame a movie can have,
  // nothing for the others. A number may come as its digits (at most 5).
  function whole(v, most) {
    if (typeof v === 'string' && /^[0-9]{1,5}$/.test(v)) v = Number(v);
    return typeof v === 'number' && Math.floor(v) === v && v >= 0 && v <= most;
  }
  function inRange(name, args) {
    if (name === 'SetFrame') {
      return args.length === 2 && whole(args[0], page.innerWidth) && whole(args[1], page.innerHeight);
    }
    if (name === 'GotoFrame') return args.length === 1 && whole(args[0], 65535);
    return args.length === 0;
  }

  function callPage(name, args) {
    if (typeof name !== 'string' || pageFunctions.indexOf(name) < 0) {
      var named = typeof name === 'string' && /^[A-Za-z0-9_$.]{1,64}$/.test(name);
      refuse(named ? 'refused call ' + name : 'refused script');
      return;
    }
    var f = page[name];
    if (typeof f !== 'function') return;
    var list = [];
    var n = args && typeof args.length === 'number' ? Math.min(args.length, 8) : 0;
    for (var i = 0; i < n; ++i) list.push(args[i]);
    if (!inRange(name, list)) {
      refuse('refused values ' + name);
      return;
    }
    try {
      f.apply(page, list);
    } catch (e) {
      // the page's function failed; the movie is told nothing
    }
  }

  // The newer script machine's call: "try {flash.__flash__toXML(NAME(ARGS));}
  // catch (e) {...}" with ARGS as literals; only plain ones are taken.
  var head = 'try {flash.__flash__toXML(';
  var tail = '));} catch (e) {';
  function evaluate(code) {
    code = String(code);
    var end = code.lastIndexOf(tail);
    var inner = code.indexOf(head) === 0 && end >= head.length ? code.slice(head.length, end) : '';
    var open = inner.indexOf('(');
    var args = null;
    try {
      if (open >= 0) args = JSON.parse('[' + inner.slice(open + 1) + ']');
    } catch (e) {
      args = null;
    }
    if (args === null) {
      refuse('refused script');
      return null;
    }
    callPage(inner.slice(0, open), args);
    return '<undefined/>';
  }

  // The runtime asks for its libraries at "./assets/builtins/NAME".
  function fetchFile(url, init) {
    var m = typeof url === 'string' ? /^\.\/assets\/builtins\/([A-Za-z0-9_.]+)$/.exec(url) : null;
    if (!m) return pageFetch(url, init);
    var name = m[1];
    return new Promise(function (resolve, reject) {
      if (!has.call(libraries, name)) {
        reject(new Error('the runtime\'s ActionScript 3 library ' + name + ' is not installed'));
        return;
      }
      var request = new XMLHttpRequest();
      request.open('GET', libraries[name]);
      request.responseType = 'arraybuffer';
      request.onload = function () {
        var bytes = request.response;
        if (bytes && bytes.byteLength > 0) resolve(new Response(bytes, { status: 200 }));
        else reject(new Error('the runtime\'s ActionScript 3 library ' + name + ' is empty'));
      };
      request.onerror = function () {
        reject(new Error('the runtime\'s ActionScript 3 library ' + name + ' cannot be read'));
      };
      request.send();
    });
  }

  return Object.freeze({
    call: function (name, args) { callPage(name, args); },
    evaluate: evaluate,
    fetch: fetchFile
  });
})
