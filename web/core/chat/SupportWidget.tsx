// The customer-service chat mounts here; until it exists the slot is empty.
export function SupportWidget() {
  return null;
}
