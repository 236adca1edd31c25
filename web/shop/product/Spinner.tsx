import { LoaderCircle } from 'lucide-react';

/** A small busy mark for buttons; the button itself carries `aria-busy`. */
export function Spinner() {
  return <LoaderCircle aria-hidden="true" className="size-4 animate-spin" />;
}
