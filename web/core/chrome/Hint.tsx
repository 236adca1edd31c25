import { Tooltip } from 'radix-ui';
import { useState, type ReactElement } from 'react';

/**
 * A tooltip beside a sidebar control, shown only while `enabled` (for instance only while the
 * sidebar is collapsed and the control's label is hidden).
 */
export function Hint({
  label,
  enabled = true,
  side = 'right',
  children,
}: {
  label: string;
  enabled?: boolean;
  side?: 'right' | 'top';
  children: ReactElement;
}) {
  const [open, setOpen] = useState(false);
  return (
    <Tooltip.Root open={enabled && open} onOpenChange={setOpen}>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          side={side}
          sideOffset={8}
          className="z-[70] rounded-md bg-[var(--foreground)] px-2 py-1 text-xs text-[var(--background)] shadow-md"
        >
          {label}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
