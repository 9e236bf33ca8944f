// Makes a Flash object's embed element (id "movie") answer the page's
// scripting calls from the root clip of its movie, played by the Flash
// runtime that was loaded before this script. The movie's bytes are read
// from the embed's src (a local file). Until the movie has been built the
// calls are kept as what to apply then: the frame asked for and whether to
// play. The movie holds its first frame until it is told to play.
//
// Driven (qvxFlashDrive), the runtime's own timer stops: the runtime runs
// one frame of the movie (its timeline, its frame scripts and frame
// events) for each frame due on the clock the player sets (qvxFlashClock,
// milliseconds) at the movie's rate while it plays, and the last is drawn
// when qvxFlashTick asks; qvxFlashRunTo runs it on to a count of frames
// from its start. A movie the player has found to follow its timeline
// alone (qvxFlashDrive(true)) goes to the frame due instead. A page that
// will be driven (qvxFlashWillBeDriven, set before this script) runs no
// frame before it is.
//
// In a window a movie of one frame animates by its scripts alone, and one
// whose frames have scripts keeps state of its own that a frame gone to
// would not have: the bridge runs their frames itself at the movie's rate on the meeting's
// clock (the player's, told with its calls and carried on by the page's
// own), and qvxFlashRunTo runs it on to a count from its start, as fast
// as it can; a count it has passed is told ("behind": its page is made
// anew).
(function () {
  'use strict';
  if (window.top !== window || !window.awayflplayer) return;

  // What the player sets, calls and is told through is the bridge's alone,
  // taken now, before any movie runs: the page's names for them cannot be
  // redefined, and only the bridge posts to the player.
  var willDrive = window.qvxFlashWillBeDriven === true;
  // Tests hold the runtime of a page made so from its load until they let
  // it go, as a busy machine holds its process.
  var holdable = window.qvxFlashHeld === true;
  var held = holdable;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers ? handlers.qvxflash : null;
  var clockMs = 0;
  // Undriven, the player's clock less the page's own: the least late of
  // the times told (each call reaches the page after it was sent).
  var meetOffset = null;
  var asked = 0;
  // Called when the player makes a call (it sets qvxFlashAsked first).
  var onAsked = null;
  function fixed(name, get, set) {
    Object.defineProperty(window, name, { get: get, set: set, enumerable: false, configurable: false });
  }
  fixed('qvxFlashClock', function () { return clockMs; },
        function (v) {
          v = Number(v);
          clockMs = v >= 0 ? v : 0;
          var offset = clockMs - performance.now();
          if (meetOffset === null || offset > meetOffset) meetOffset = offset;
        });
  fixed('qvxFlashAsked', function () { return asked; },
        function (v) {
          v = Math.floor(Number(v));
          asked = v >= 0 && v <= 4294967295 ? v : asked;
          if (onAsked) onAsked();
        });

  var player = null;
  var clip = null;
  var embed = null;
  var want = { frame: 0, playing: false };
  // Driven: whether it plays, the frames run since the movie began, and
  // the clock time and count it plays on from.
  var drive = null;
  // Paced (in a window, a movie of one frame or with frame scripts): the
  // frames run since the movie began, the clock time and count it plays on
  // from, the count it is to reach even while it stands, how far into a
  // frame it stopped, and whether its timeline was started (from then on
  // it plays or stands as its own scripts have it, run only by the pace).
  var paced = null;

  function frameCount() { return clip ? clip.numFrames : 0; }

  // The movie's timeline has scripts in its frames.
  function frameScripts() {
    var timeline = clip.timeline;
    var scripts = timeline && timeline._framescripts;
    return !!scripts && typeof scripts === 'object' && Object.keys(scripts).length > 0;
  }

  // Paced, the timeline plays from its first frame once the movie has to
  // run on.
  function paceStart() {
    if (paced.started) return;
    paced.started = true;
    clip.play();
  }

  function clock() { return clockMs; }

  function rate() {
    var r = player ? Number(player.frameRate) : 0;
    return r > 0 ? r : 12;
  }

  // The runtime draws what the stage holds now, running no frame of the
  // movie (its own timer still stopped).
  function render() {
    var renderer = player._renderer;
    if (renderer && typeof renderer.render === 'function') {
      renderer.render();
      return;
    }
    player.isPaused = false;
    player.showNextFrame(0);
    player.isPaused = true;
  }

  // Driven, the runtime runs n frames of the movie as its own timer would,
  // drawing only the last.
  function step(n) {
    if (!(n > 0)) return;
    var dt = 1000 / rate();
    var handler = player._avmHandler;
    var counted = drive || paced;
    // What a movie that follows its timeline alone shows after n frames is
    // its frame n on (its timeline loops): it goes to the one before and
    // runs the last.
    if (drive && drive.follows && n > 1) {
      counted.count += n - 1;
      clip.currentFrameIndex = (clip.currentFrameIndex + n - 1) % frameCount();
      n = 1;
    }
    player.isPaused = false;
    try {
      for (; n > 1 && handler && typeof handler.enterFrame === 'function'; n--) {
        counted.count++;
        guarded(function () { handler.enterFrame(dt); });
      }
      counted.count += n;
      for (; n > 0; n--) guarded(function () { player.showNextFrame(dt); });
    } finally {
      player.isPaused = true;
    }
  }

  // A frame of the movie whose script throws, and no script of its own
  // catches it: the error is said (the first, once) and the movie goes on
  // with its next frame, as a Flash player does.
  function guarded(run) {
    try {
      run();
    } catch (e) {
      scriptError();
    }
  }

  // The runtime's own loop, which asks the page for every refresh of the
  // display, runs only while on: paused, it would still wake the page (and
  // the player's view) at the display's rate. A stopped loop's last refresh
  // may still be due, so a new one runs in its place: never two at once.
  function loop(on) {
    var timer = player._timer;
    if (!timer || typeof timer.stop !== 'function' || !!timer.active === on) return;
    if (!on) {
      timer.stop();
      return;
    }
    player._timer = new timer.constructor(player.main_loop, player);
    player._timer.start();
  }

  // Undriven, the runtime's loop runs only while the player plays the
  // movie (its timeline may stand while its scripts animate it): a movie
  // that stands costs nothing, and a frame asked of it is drawn once.
  function rest() {
    if (drive || willDrive || !player || !clip) return;
    if (paced) {
      loop(false);
      pace();
      return;
    }
    if (want.playing && !held) {
      player.isPaused = false;
      loop(true);
    } else {
      loop(false);
      render();
    }
  }

  // The meeting's time now, as the page can tell it.
  function meetNow() { return meetOffset === null ? clockMs : performance.now() + meetOffset; }

  function pacedDue(ms) {
    return paced.startCount + Math.floor((ms - paced.startMs) * rate() / 1000 + 1e-9);
  }

  // Paced, the movie plays on from a time (how far into its frame it is
  // kept from its last stop).
  function paceFrom(ms) {
    paced.startMs = ms - paced.into * 1000 / rate();
    paced.startCount = Math.max(paced.count, paced.target);
    paced.into = 0;
  }

  // Paced, the movie runs on to the count due (at most a few hundred
  // frames a pass, the page answering between them) and draws it; while
  // it plays, again at the next frame's time.
  function pace() {
    clearTimeout(paced.timer);
    paced.timer = 0;
    if (held) return;
    var playing = want.playing;
    var now = meetNow();
    var goal = Math.max(paced.target, playing ? pacedDue(now) : 0);
    var n = Math.min(goal - paced.count, 240);
    if (n > 0) {
      paceStart();
      step(n);
    }
    render();
    if (paced.count < goal) {
      paced.timer = setTimeout(pace, 0);
    } else if (playing) {
      var k = Math.floor((now - paced.startMs) * rate() / 1000 + 1e-9) + 1;
      paced.timer = setTimeout(pace, Math.max(1, Math.ceil(paced.startMs + k * 1000 / rate() - now)));
    }
  }

  if (holdable) {
    Object.defineProperty(window, 'qvxFlashHold', {
      value: function (h) { held = h === true; rest(); }, writable: false, configurable: false
    });
  }

  // The frames due since the driven movie began.
  function due() {
    return drive.startCount + Math.floor((clock() - drive.startMs) * rate() / 1000 + 1e-9);
  }

  // The driven movie runs on to the frames due now.
  function catchUp() {
    if (!drive || !clip || !drive.playing) return;
    step(due() - drive.count);
  }

  // Driven, the frame shown now began into (0..1) of a frame ago.
  function restart(into) {
    if (drive) {
      drive.startMs = clock() - (into > 0 && into < 1 ? into : 0) * 1000 / rate();
      drive.startCount = drive.count;
    }
  }

  // A part of a frame (the player's, driven) says how far into it the
  // movie is.
  function goTo(at) {
    at = Number(at);
    var n = Math.floor(at);
    if (!(n >= 0)) return;
    if (!clip) { want.frame = n; return; }
    n = Math.min(n, frameCount() - 1);
    var moved = n !== clip.currentFrameIndex;
    clip.currentFrameIndex = n;
    // Driven, a timeline moved stands as if it had run n frames from its
    // start (what its scripts did before stays: only a fresh page runs a
    // movie anew).
    if (drive && moved) drive.count = n;
    restart(at - Math.floor(at));
    // A frame gone to is entered: its scripts run.
    if (moved) enter();
    rest();
  }

  // The frame the movie stands on is entered as the runtime's timer would
  // (its scripts and frame events run), its timeline not moved on.
  function enter() {
    var playing = !!clip.isPlaying;
    if (playing) clip.stop();
    player.isPaused = false;
    try {
      player.showNextFrame(0);
    } finally {
      player.isPaused = true;
      if (playing) clip.play();
    }
  }

  var calls = {
    Play: function () {
      catchUp();
      if (paced && !want.playing) paceFrom(clockMs);
      want.playing = true;
      if (drive) {
        if (!drive.playing) restart();
        if (!drive.playing && !drive.started) {
          drive.started = true;
          clip.play();
        }
        drive.playing = true;
      } else if (paced) {
        rest();
      } else if (clip) {
        clip.play();
        rest();
      }
    },
    StopPlay: function () {
      catchUp();
      // Paced, it stands on the count it has run (the player then runs it
      // on to the one due, which it may not have reached yet).
      if (paced && want.playing) {
        var at = (clockMs - paced.startMs) * rate() / 1000 + 1e-9;
        paced.into = Math.min(Math.max(at - Math.floor(at), 0), 0.999);
      }
      want.playing = false;
      if (drive) drive.playing = false;
      else if (paced) rest();
      else if (clip) {
        clip.stop();
        rest();
      }
    },
    GotoFrame: function (n) { goTo(n); },
    Rewind: function () { goTo(0); },
    IsPlaying: function () {
      if (drive) return drive.playing;
      if (paced) return want.playing;
      return clip ? !!clip.isPlaying : want.playing;
    },
    TotalFrames: function () { return frameCount(); },
    CurrentFrame: function () {
        catchUp();
      return clip ? clip.currentFrameIndex : undefined;
    }
  };

  // The movie holds its first frame until it is played; from then on its
  // timeline plays or stands as its own scripts have it.
  function drive_(follows) {
    if (!clip) return false;
    if (!drive) {
      drive = { playing: want.playing, started: want.playing, startMs: 0, startCount: 0, count: 0,
                follows: follows === true };
      if (!want.playing) clip.stop();
      loop(false);
      restart();
    }
    return true;
  }
  Object.defineProperty(window, 'qvxFlashDrive', { value: drive_, writable: false, configurable: false });

  // Driven, the movie runs on to at frames (a part of one: how far into
  // that frame it is) from its start, at most most of them now: "ok",
  // "more" when it has more to run, or "behind" when it has run more
  // already (it cannot go back; its page is made anew).
  function runTo(at, most) {
    at = Number(at);
    most = Math.floor(Number(most));
    if (paced) return paceTo(at);
    if (!drive || !clip || !(at >= 0) || !(most > 0)) return '';
    var n = Math.floor(at + 1e-9);
    if (n < drive.count) return 'behind';
    if (!drive.started) {
      drive.started = true;
      clip.play();
    }
    if (n - drive.count > most) {
      step(most);
      return 'more';
    }
    step(n - drive.count);
    restart(at - n);
    return 'ok';
  }
  // Paced, the movie runs on to at frames from its start (a part of one:
  // how far into that frame it is at the call's time) and plays or stands
  // on from there. Frames it ran past that while the call was on its way
  // (the page's clock has them due) are kept; a count it is further past
  // is told, once a call.
  function paceTo(at) {
    if (!(at >= 0)) return '';
    var n = Math.floor(at + 1e-9);
    var into = Math.min(Math.max(at - n, 0), 0.999);
    var late = Math.floor(Math.max(0, meetNow() - clockMs) * rate() / 1000) + 1;
    if (n < paced.count && !(want.playing && paced.count - n <= late)) {
      report('behind');
      return 'behind';
    }
    paced.target = n;
    paced.startMs = clockMs - into * 1000 / rate();
    paced.startCount = n;
    paced.into = want.playing ? 0 : into;
    pace();
    return 'ok';
  }
  Object.defineProperty(window, 'qvxFlashRunTo', { value: runTo, writable: false, configurable: false });

  // The frame due now, drawn when it is not the one drawn last:
  // "FRAME DRAWN PLAYING NEXT", DRAWN 1 when it was drawn now, NEXT the
  // milliseconds to the next frame's time while it plays (else -1).
  var drawn = -1;
  var drawnCount = -1;
  function tick() {
    if (!drive || !clip) return '';
    catchUp();
    var n = clip.currentFrameIndex;
    var now = n !== drawn || drive.count !== drawnCount;
    if (now) {
      render();
      drawn = n;
      drawnCount = drive.count;
    }
    var next = -1;
    if (drive.playing) {
      var k = Math.floor((clock() - drive.startMs) * rate() / 1000 + 1e-9) + 1;
      // A frame's time that falls on a whole millisecond is that one, not
      // the next (k * 1000 / rate may come out a hair above it).
      next = Math.max(1, Math.ceil(drive.startMs + k * 1000 / rate() - clock() - 1e-6));
    }
    return n + ' ' + (now ? 1 : 0) + ' ' + (drive.playing ? 1 : 0) + ' ' + next;
  }
  Object.defineProperty(window, 'qvxFlashTick', { value: tick, writable: false, configurable: false });

  function boxSize() {
    var w = parseInt(embed.getAttribute('width'), 10);
    var h = parseInt(embed.getAttribute('height'), 10);
    return { w: w > 0 ? w : 1, h: h > 0 ? h : 1 };
  }

  function sizeStage() {
    if (!player) return;
    var b = boxSize();
    player.setStageDimensions(0, 0, b.w, b.h);
    // Driven, the next tick draws the frame at the new size.
    if (drive) drawn = drawnCount = -1;
    rest();
  }

  function report(text) {
    text = String(text).slice(0, 400);
    if (handler) handler.postMessage(text);
  }

  function start(bytes, url) {
    try {
      player = new window.awayflplayer.AVMPlayer({
        files: [{ data: bytes, type: 'swf', resourceType: 'GAME', name: 'movie', path: url, meta: {} }],
        x: 0, y: 0, w: boxSize().w, h: boxSize().h
      });
      player.addEventListener('loaderComplete', function () {
        var root = player.root;
        clip = root && root.numChildren > 0 ? root.getChildAt(0) : null;
        if (!clip || typeof clip.numFrames !== 'number') {
          clip = null;
          report('failed: the movie has no timeline');
          return;
        }
        player.play();
        clip.stop();
        // A window's movie of one frame, or with frame scripts, is run by
        // the bridge (above), on to the count due from its first frame.
        if (!willDrive && (clip.numFrames === 1 || frameScripts())) {
          paced = { count: 0, target: 0, startMs: 0, startCount: 0, into: 0, timer: 0, started: false };
          if (want.playing) paceFrom(meetNow());
          report('paced');
        } else {
          goTo(want.frame);
        }
        // The frame it stands on is entered (its scripts run) as it loads;
        // no other runs before it is played.
        enter();
        if (want.playing) {
          if (paced) paceStart();
          else clip.play();
        }
        sizeStage();
        // To be driven: no frame runs on the runtime's own timer meanwhile.
        if (willDrive) {
          loop(false);
          player.isPaused = true;
        }
        report('loaded ' + frameCount() + ' ' + rate());
        // Its state, whenever it changes, and anyway twice a second while
        // the movie plays and every 4 s while it stands (the player hears
        // from it that the page still runs, and waits that much longer for
        // a standing page's word): "state FRAME PLAYING ASKED", ASKED the
        // number of the last call the player made (qvxFlashAsked), so that
        // it can tell a state from before it. Looked at every 50 ms while
        // the movie plays; while it stands, after each call and at the
        // beat only: a page woken more often costs its process and the
        // player more than all the rest of a standing movie.
        var told = '';
        var quiet = 0;
        var looking = 0;
        function lookIn(ms) {
          clearTimeout(looking);
          looking = setTimeout(look, ms);
        }
        function look() {
          var playing = paced ? want.playing : clip.isPlaying;
          if (!drive) {
            var now = 'state ' + clip.currentFrameIndex + ' ' + (playing ? 1 : 0) + ' ' + asked;
            if (now !== told || !playing || ++quiet >= 10) {
              told = now;
              quiet = 0;
              report(now);
            }
          }
          lookIn(playing ? 50 : 4000);
        }
        onAsked = function () { lookIn(0); };
        look();
      });
      player.load();
    } catch (e) {
      player = null;
      report('failed: ' + e);
    }
  }

  function attach() {
    embed = document.getElementById('movie');
    if (!embed) return;
    Object.keys(calls).forEach(function (name) { embed[name] = calls[name]; });
    // The page sizes the element through its attributes; the stage follows.
    new MutationObserver(sizeStage).observe(embed, { attributes: true, attributeFilter: ['width', 'height'] });
    embed.style.visibility = 'hidden';
    var url = (embed.getAttribute('src') || '').trim();
    var request = new XMLHttpRequest();
    request.open('GET', url);
    request.responseType = 'arraybuffer';
    request.onload = function () {
      var bytes = request.response;
      if (!bytes || bytes.byteLength === 0) { report('failed: the movie file is empty'); return; }
      start(bytes, url);
    };
    request.onerror = function () { report('failed: the movie file cannot be read'); };
    request.send();
  }

  window.addEventListener('unhandledrejection', function (e) { if (!clip) report('failed: ' + e.reason); });
  // An error no script caught (the engine tells no more of it than that
  // there was one): one of the movie's scripts as it starts fails its
  // load; once it plays, the player hears of the first.
  var erred = false;
  function scriptError() {
    if (erred) return;
    erred = true;
    report('script error');
  }
  window.addEventListener('error', function () {
    if (!player) return;
    if (!clip) report('failed: its script failed as the movie started (an error of its own script)');
    else scriptError();
  });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', attach);
  else attach();
})();
