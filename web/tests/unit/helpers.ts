import { vi } from 'vitest';

/**
 * A fetch that answers every request with the given JSON body (or fails when given an Error),
 * optionally only once `held` has resolved.
 */
export function stubFetch(answer: unknown = {}, status = 200, held?: Promise<void>) {
  const fetchMock = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) => {
    await held;
    if (answer instanceof Error) throw answer;
    return {
      ok: status >= 200 && status < 300,
      status,
      json: async () => {
        if (typeof answer === 'string') return JSON.parse(answer);
        return answer;
      },
    } as Response;
  });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

/** Opens the page at a fragment route, as a fresh navigation would. */
export function openAt(hash: string): void {
  window.location.hash = hash;
}

/** Lets pending promise callbacks (fetch answers and the like) run. */
export function flushPromises(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
