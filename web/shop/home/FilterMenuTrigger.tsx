import { ChevronDown } from 'lucide-react';
import { DropdownMenu } from 'radix-ui';
import { useId } from 'react';
import { drawnValueClass, filterButtonClass } from './menuStyles';

/**
 * The button of a filter menu. Its accessible name stays the filter's own label; the current
 * choice is drawn from an attribute and read out as the button's description.
 */
export function FilterMenuTrigger({ label, shown }: { label: string; shown: string }) {
  const valueId = useId();
  return (
    <DropdownMenu.Trigger
      aria-label={label}
      aria-describedby={valueId}
      className={filterButtonClass}
    >
      <span aria-hidden data-value={shown} className={drawnValueClass} />
      <span id={valueId} hidden>
        {shown}
      </span>
      <ChevronDown aria-hidden size={15} className="shrink-0 text-muted" />
    </DropdownMenu.Trigger>
  );
}
