// Mounted by the site layout from the start so its place is fixed; the check itself comes later.
export function UpdateCheckOnStart() {
  return null;
}
