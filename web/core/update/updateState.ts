import { createStore, useStore } from '../store';

export type UpdateStatus = 'idle' | 'checking' | 'available' | 'current' | 'unsupported' | 'error';

export interface UpdateState {
  status: UpdateStatus;
  current: string | null;
  latest: string | null;
  /** Absolute installer address, or the download page route. */
  downloadUrl: string | null;
  notes: string;
  updateAvailable: boolean;
  lastCheckedAt: number;
}

export const INITIAL_UPDATE_STATE: Readonly<UpdateState> = Object.freeze({
  status: 'idle',
  current: null,
  latest: null,
  downloadUrl: null,
  notes: '',
  updateAvailable: false,
  lastCheckedAt: 0,
});

// Every write notifies, even an unchanged one: the check's own writes are few.
export const updateStateStore = createStore<UpdateState>(INITIAL_UPDATE_STATE, () => false);

/** Merges a partial record into the state and tells every subscriber. */
export function writeUpdateState(patch: Partial<UpdateState>): void {
  updateStateStore.set({ ...updateStateStore.get(), ...patch });
}

export function useUpdateState(): UpdateState {
  return useStore(updateStateStore);
}

export interface InstallProgress {
  active: boolean;
  downloaded: number;
  total: number;
}

export const IDLE_INSTALL_PROGRESS: Readonly<InstallProgress> = Object.freeze({
  active: false,
  downloaded: 0,
  total: 0,
});

export const installProgressStore = createStore<InstallProgress>(
  IDLE_INSTALL_PROGRESS,
  () => false,
);

export function useInstallProgress(): InstallProgress {
  return useStore(installProgressStore);
}

export function resetInstallProgress(): void {
  installProgressStore.set(IDLE_INSTALL_PROGRESS);
}
