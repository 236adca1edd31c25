import { useEffect, useRef } from 'react';
import { createGlows, paintGlows, stepGlow } from './aurora';
import { whenIdle } from '../../core/idle';
import { prefersReducedMotion } from './motion';

/**
 * Soft drifting glows on a canvas that fills the nearest positioned parent. It draws only while
 * the page is visible, starting at the first idle moment and fading in; with reduced motion it
 * paints one still frame.
 */
export function AuroraBackdrop({
  intensity = 1,
  active = true,
}: {
  intensity?: number;
  /** Off while the screen has more urgent work (its first content); the glows start once on. */
  active?: boolean;
}) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    if (!active) return;
    const canvas = canvasRef.current;
    const context = canvas?.getContext?.('2d');
    if (!canvas || !context) return;
    const glows = createGlows(intensity);
    let width = 0;
    let height = 0;
    let sized = false;

    const fit = (nextWidth: number, nextHeight: number) => {
      const ratio = window.devicePixelRatio || 1;
      width = nextWidth;
      height = nextHeight;
      sized = true;
      canvas.width = Math.max(1, Math.round(width * ratio));
      canvas.height = Math.max(1, Math.round(height * ratio));
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
    };
    // The glows fade in on their first picture instead of popping up over the plain backdrop.
    const paint = () => {
      if (!sized) fit(canvas.clientWidth, canvas.clientHeight);
      paintGlows(context, glows, width, height);
      canvas.style.opacity = '1';
    };
    const reduced = prefersReducedMotion();
    // The size comes from the resize observer, which reports after the page's own layout, so
    // mounting never forces a layout of its own; without one it is read on the first picture.
    const resize =
      typeof ResizeObserver === 'function'
        ? new ResizeObserver((entries) => {
            const box = entries[entries.length - 1].contentRect;
            fit(box.width, box.height);
            if (reduced) paint();
          })
        : null;
    resize?.observe(canvas);
    if (reduced) {
      if (!resize) paint();
      return () => resize?.disconnect();
    }

    // The glows drift slowly: a new picture every other display frame looks the same and costs
    // half as much.
    let frame = 0;
    let odd = false;
    const tick = () => {
      for (const glow of glows) stepGlow(glow);
      odd = !odd;
      if (odd) paint();
      frame = requestAnimationFrame(tick);
    };
    const start = () => {
      if (frame === 0 && document.visibilityState !== 'hidden') frame = requestAnimationFrame(tick);
    };
    const stop = () => {
      cancelAnimationFrame(frame);
      frame = 0;
    };
    const onVisibility = () => (document.visibilityState === 'hidden' ? stop() : start());

    document.addEventListener('visibilitychange', onVisibility);
    // Decoration waits for a quiet moment, so it never holds up the screen's first pictures.
    const cancelStart = whenIdle(start, 1000);
    return () => {
      cancelStart();
      stop();
      resize?.disconnect();
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [intensity, active]);

  return (
    <canvas
      ref={canvasRef}
      aria-hidden
      className="pointer-events-none absolute inset-0 -z-10 h-full w-full opacity-0 transition-opacity duration-700"
    />
  );
}
