// Makes a Flash object's embed element (id "movie") answer the page's
// scripting calls from the root clip of its movie, played by the Flash
// runtime that was loaded before this script. The movie's bytes are read
// from the embed's src (a local file). Until the movie has been built the
// calls are kept as what to apply then: the frame asked for and whether to
// play. The movie holds its first frame until it is told to play.
(function () {
  'use strict';
  if (window.top !== window || !window.awayflplayer) return;

  var player = null;
  var clip = null;
  var embed = null;
  var want = { frame: 0, playing: false };

  function frameCount() { return clip ? clip.numFrames : 0; }

  function goTo(n) {
    n = Math.floor(Number(n));
    if (!(n >= 0)) return;
    if (!clip) { want.frame = n; return; }
    clip.currentFrameIndex = Math.min(n, frameCount() - 1);
  }

  var calls = {
    Play: function () {
      want.playing = true;
      if (clip) clip.play();
    },
    StopPlay: function () {
      want.playing = false;
      if (clip) clip.stop();
    },
    GotoFrame: function (n) { goTo(n); },
    Rewind: function () { goTo(0); },
    IsPlaying: function () { return clip ? !!clip.isPlaying : want.playing; },
    TotalFrames: function () { return frameCount(); },
    CurrentFrame: function () { return clip ? clip.currentFrameIndex : undefined; }
  };

  function boxSize() {
    var w = parseInt(embed.getAttribute('width'), 10);
    var h = parseInt(embed.getAttribute('height'), 10);
    return { w: w > 0 ? w : 1, h: h > 0 ? h : 1 };
  }

  function sizeStage() {
    if (!player) return;
    var b = boxSize();
    player.setStageDimensions(0, 0, b.w, b.h);
  }

  function report(text) {
    window.qvxFlashStatus = text;
    if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.qvxflash)
      window.webkit.messageHandlers.qvxflash.postMessage(text);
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
        goTo(want.frame);
        if (want.playing) clip.play();
        sizeStage();
        report('loaded ' + frameCount());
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
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', attach);
  else attach();
})();
