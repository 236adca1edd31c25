// The product grid's columns: 2, then 3 from 640 px, 4 from 1024 px and 5 from 1280 px of window
// width. Desktop paging counts columns with the same breakpoints, so the two must move together.
export const CARD_GRID_CLASS =
  'grid grid-cols-2 gap-3 sm:grid-cols-3 sm:gap-4 lg:grid-cols-4 xl:grid-cols-5';

/** Pause between the entrances of neighbouring cards. */
export const CARD_STAGGER_MS = 40;
