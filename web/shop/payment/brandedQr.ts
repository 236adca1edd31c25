import QRCode from 'qrcode';

// The WeChat code is drawn here rather than shown from the service so that it carries the shop's
// mark and stays sharp when saved to the phone's album.
export const BRANDED_QR_SIZE = 440;
const QUIET_MODULES = 2;
const DARK = '#17221d';
const LIGHT = '#ffffff';
// High error correction leaves room for the mark in the middle.
const LOGO_BOX = Math.round(BRANDED_QR_SIZE * 0.22);
const LOGO_RADIUS = Math.round(LOGO_BOX * 0.18);
const LOGO_INSET = Math.round(LOGO_BOX * 0.14);
const LOGO_BORDER = '#ecd7b5';
const AMBER = '#f59e0b';
const GREEN = '#16a34a';

/** A rounded rectangle path drawn with arcs, which every canvas has (unlike `roundRect`). */
function roundedRect(
  ctx: CanvasRenderingContext2D,
  x: number,
  y: number,
  w: number,
  h: number,
  r: number,
) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

/** The shop's monogram: dark letters over an amber bar, with two green dots beside it. */
function drawMonogram(ctx: CanvasRenderingContext2D, x: number, y: number, size: number) {
  ctx.fillStyle = DARK;
  ctx.font = `800 ${Math.round(size * 0.5)}px -apple-system, 'Helvetica Neue', Arial, sans-serif`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText('VT', x + size / 2, y + size * 0.38);

  const barY = y + size * 0.72;
  const barH = Math.max(3, Math.round(size * 0.12));
  ctx.fillStyle = AMBER;
  roundedRect(ctx, x + size * 0.08, barY, size * 0.56, barH, barH / 2);
  ctx.fill();

  ctx.fillStyle = GREEN;
  const dot = barH / 2;
  for (const cx of [x + size * 0.76, x + size * 0.9]) {
    ctx.beginPath();
    ctx.arc(cx, barY + dot, dot, 0, Math.PI * 2);
    ctx.fill();
  }
}

function drawLogo(ctx: CanvasRenderingContext2D) {
  const at = Math.round((BRANDED_QR_SIZE - LOGO_BOX) / 2);
  roundedRect(ctx, at, at, LOGO_BOX, LOGO_BOX, LOGO_RADIUS);
  ctx.fillStyle = LIGHT;
  ctx.fill();
  ctx.lineWidth = 2;
  ctx.strokeStyle = LOGO_BORDER;
  ctx.stroke();
  drawMonogram(ctx, at + LOGO_INSET, at + LOGO_INSET, LOGO_BOX - 2 * LOGO_INSET);
}

/**
 * A 440 px PNG of the payment link with the shop's mark in the centre. Rejects when no canvas can
 * be had; a failure while drawing the mark leaves the plain code.
 */
export async function makeBrandedQr(text: string): Promise<string> {
  const symbol = QRCode.create(text, { errorCorrectionLevel: 'H' });
  const modules = symbol.modules;
  const canvas = document.createElement('canvas');
  canvas.width = BRANDED_QR_SIZE;
  canvas.height = BRANDED_QR_SIZE;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('canvas unavailable');

  ctx.fillStyle = LIGHT;
  ctx.fillRect(0, 0, BRANDED_QR_SIZE, BRANDED_QR_SIZE);
  ctx.fillStyle = DARK;
  const scale = BRANDED_QR_SIZE / (modules.size + 2 * QUIET_MODULES);
  // Edges are rounded per module so that neighbouring modules meet without hairline gaps.
  const edge = (index: number) => Math.round((index + QUIET_MODULES) * scale);
  for (let row = 0; row < modules.size; row++) {
    for (let col = 0; col < modules.size; col++) {
      if (!modules.get(row, col)) continue;
      const x = edge(col);
      const y = edge(row);
      ctx.fillRect(x, y, edge(col + 1) - x, edge(row + 1) - y);
    }
  }

  try {
    drawLogo(ctx);
  } catch {
    // The code scans without the mark.
  }
  const url = canvas.toDataURL('image/png');
  if (!url.startsWith('data:image/png')) throw new Error('canvas export failed');
  return url;
}

/** The crypto payment text as a 256 px SVG image address, quiet zone of one module. */
export async function makeCryptoQr(text: string): Promise<string> {
  const svg = await QRCode.toString(text, { type: 'svg', margin: 1, width: 256 });
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}
