import { useEffect, useRef } from 'react';
import { createGlows, paintGlows, stepGlow } from './aurora';
import { prefersReducedMotion } from './motion';

/**
 * Soft drifting glows on a canvas that fills the nearest positioned parent. It draws only while
 * the page is visible; with reduced motion it paints one still frame.
 */
export function AuroraBackdrop({ intensity = 1 }: { intensity?: number }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext?.('2d');
    if (!canvas || !context) return;
    const glows = createGlows(intensity);
    let width = 0;
    let height = 0;

    const fit = () => {
      const ratio = window.devicePixelRatio || 1;
      width = canvas.clientWidth;
      height = canvas.clientHeight;
      canvas.width = Math.max(1, Math.round(width * ratio));
      canvas.height = Math.max(1, Math.round(height * ratio));
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
    };
    const paint = () => paintGlows(context, glows, width, height);

    fit();
    if (prefersReducedMotion()) {
      paint();
      return;
    }

    let frame = 0;
    const tick = () => {
      for (const glow of glows) stepGlow(glow);
      paint();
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
    const resize = typeof ResizeObserver === 'function' ? new ResizeObserver(fit) : null;
    resize?.observe(canvas);

    document.addEventListener('visibilitychange', onVisibility);
    start();
    return () => {
      stop();
      resize?.disconnect();
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [intensity]);

  return (
    <canvas
      ref={canvasRef}
      aria-hidden
      className="pointer-events-none absolute inset-0 -z-10 h-full w-full"
    />
  );
}
