// Mounted by the site layout from the start so its place is fixed; it draws nothing yet.
export function StatusBarSync() {
  return null;
}
