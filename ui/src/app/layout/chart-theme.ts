/** Axis and grid colours of charts, taken from the current theme's variables. */
export interface ChartThemeColors {
  text: string;
  mutedText: string;
  grid: string;
}

export function chartThemeColors(root: HTMLElement = document.documentElement): ChartThemeColors {
  const style = getComputedStyle(root);
  const read = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  return {
    text: read('--foreground', '#2c2f36'),
    mutedText: read('--muted-foreground', '#7a8191'),
    grid: read('--border', '#e5e7eb'),
  };
}
