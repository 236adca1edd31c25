import { useAdminTexts } from '../i18n/AdminMessages';
import { MOBILE_SECTIONS, PANELS, panelLabel, type PanelId } from '../routes/panels';
import { FigureTiles } from './FigureTiles';

/** The mobile console's start: today's figures, then every panel as a tile, by section. */
export function MobileOverview({ onOpen }: { onOpen: (panel: PanelId) => void }) {
  const t = useAdminTexts();
  return (
    <div className="flex flex-col gap-5">
      <FigureTiles />
      {MOBILE_SECTIONS.map((section) => (
        <section key={section.key} aria-labelledby={`admin-section-${section.key}`}>
          <h2
            id={`admin-section-${section.key}`}
            className="mb-2 text-sm font-semibold text-[var(--muted)]"
          >
            {t(section.label)}
          </h2>
          <ul className="grid grid-cols-4 gap-2">
            {section.panels.map((id) => {
              const panel = PANELS[id];
              return (
                <li key={id}>
                  <button
                    type="button"
                    onClick={() => onOpen(id)}
                    className="flex w-full flex-col items-center gap-1.5 rounded-xl p-1.5 text-center text-xs focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
                  >
                    <span
                      aria-hidden
                      className="grid h-11 w-11 place-items-center rounded-xl text-xl"
                      style={{ backgroundColor: panel.tint }}
                    >
                      {panel.tileIcon ?? panel.icon}
                    </span>
                    <span className="line-clamp-2">{panelLabel(id, t)}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        </section>
      ))}
    </div>
  );
}
