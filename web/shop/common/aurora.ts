// The drifting glows behind hero panels. Positions and speeds are in panel widths and heights, so
// the picture keeps its look when the panel is resized.

export const AURORA_PALETTE = ['#0f6f4d', '#d68a2c', '#55c48f', '#b14d22', '#f0c783'] as const;
export const GLOW_COUNT = 6;
const MAX_SPEED = 0.0003;
// A glow drifts a quarter of the panel past either edge before it comes back on the other side,
// so it never pops in or out in view.
const WRAP_LOW = -0.25;
const WRAP_HIGH = 1.25;

export interface Glow {
  x: number;
  y: number;
  vx: number;
  vy: number;
  /** Pixels. */
  radius: number;
  color: string;
  opacity: number;
}

/** Six glows with random places, sizes and drifts; `random` gives numbers in [0, 1). */
export function createGlows(intensity: number, random: () => number = Math.random): Glow[] {
  const glows: Glow[] = [];
  for (let i = 0; i < GLOW_COUNT; i++) {
    glows.push({
      x: random(),
      y: random(),
      vx: (random() * 2 - 1) * MAX_SPEED,
      vy: (random() * 2 - 1) * MAX_SPEED,
      radius: 100 + random() * 120,
      color: AURORA_PALETTE[i % AURORA_PALETTE.length],
      opacity: (0.3 + random() * 0.16) * intensity,
    });
  }
  return glows;
}

function wrap(position: number): number {
  if (position < WRAP_LOW) return WRAP_HIGH;
  if (position > WRAP_HIGH) return WRAP_LOW;
  return position;
}

/** One frame of drift. */
export function stepGlow(glow: Glow): void {
  glow.x = wrap(glow.x + glow.vx);
  glow.y = wrap(glow.y + glow.vy);
}

/** Paints the glows, blended additively, over a cleared canvas of `width` × `height` pixels. */
export function paintGlows(
  context: CanvasRenderingContext2D,
  glows: readonly Glow[],
  width: number,
  height: number,
): void {
  context.clearRect(0, 0, width, height);
  context.globalCompositeOperation = 'lighter';
  for (const glow of glows) {
    const cx = glow.x * width;
    const cy = glow.y * height;
    const gradient = context.createRadialGradient(cx, cy, 0, cx, cy, glow.radius);
    gradient.addColorStop(0, withAlpha(glow.color, glow.opacity));
    gradient.addColorStop(1, withAlpha(glow.color, 0));
    context.fillStyle = gradient;
    context.beginPath();
    context.arc(cx, cy, glow.radius, 0, Math.PI * 2);
    context.fill();
  }
  context.globalCompositeOperation = 'source-over';
}

/** "#rrggbb" with an opacity, as an rgba() colour. */
export function withAlpha(hex: string, alpha: number): string {
  const n = Number.parseInt(hex.slice(1), 16);
  const a = Math.min(1, Math.max(0, alpha));
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${a})`;
}
