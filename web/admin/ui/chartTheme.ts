// How the console's charts draw their grid and axes, in the theme's colours for light and dark.

export const CHART_MARGIN = { top: 8, right: 8, bottom: 0, left: 0 };

export const gridProps = {
  strokeDasharray: '3 3',
  vertical: false,
  stroke: 'var(--border)',
} as const;

const tick = { fill: 'var(--muted)', fontSize: 11 };

export const xAxisProps = {
  interval: 'preserveStartEnd',
  tick,
  tickLine: false,
  axisLine: { stroke: 'var(--border)' },
} as const;

export const yAxisProps = { width: 48, tick, tickLine: false, axisLine: false } as const;
