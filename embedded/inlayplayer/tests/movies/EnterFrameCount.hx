// A movie of one frame of the newer script machine that animates by
// script, 12 frames a second on a 320 x 240 dark blue stage: its document
// class's ENTER_FRAME, dispatched in every frame the movie enters, moves
// a white 6 x 20 marker at the stage's foot 6 px right for each frame
// entered before (modulo 48), as the counting movie's marker moves from
// frame to frame. Built by the tests' build with
//   haxe -swf OUT -swf-version 10 -swf-header 320:240:12:000080 -main EnterFrameCount
// and once more with -D throwing.
import flash.display.Shape;
import flash.events.Event;

class EnterFrameCount {
  static function main() {
    var root = flash.Lib.current;
    var entered = 0;
    var marker = new Shape();
    marker.graphics.beginFill(0xFFFFFF);
    marker.graphics.drawRect(0, 220, 6, 20);
    marker.graphics.endFill();
    root.addChild(marker);
    root.addEventListener(Event.ENTER_FRAME, function(_) {
      marker.x = (entered % 48) * 6;
      entered++;
#if throwing
      // Built with -D throwing: the handler of the sixth frame entered
      // throws, after its move, and no script catches it.
      if (entered == 6) throw "thrown in frame 6";
#end
    });
  }
}
