import { PanelSwitch } from '../panels/panelScreens';
import { useAdminPanel } from '../routes/AdminRouteProvider';

/** The card that holds the current panel's screen. */
export function PanelArea() {
  const { panel } = useAdminPanel();
  return (
    <section
      data-admin-panel={panel}
      className="min-w-0 rounded-2xl border border-[var(--border)] bg-[var(--surface)] p-4 shadow-sm sm:p-5"
    >
      <PanelSwitch panel={panel} />
    </section>
  );
}
