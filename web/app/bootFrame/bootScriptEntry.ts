import { showBootFrame, startMainScript } from './bootScript';

let framed = false;
// Whatever goes wrong with the frame only costs the early picture: the page draws its own anyway.
try {
  framed = showBootFrame(window);
} catch {
  // ignored on purpose
}
startMainScript(window, framed);
