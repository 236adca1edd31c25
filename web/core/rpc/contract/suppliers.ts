import { query } from './define';

export interface Supplier {
  id: number;
  name: string;
  /** For example "accsmarket", "buyaccs". */
  code: string;
}

export const suppliers = {
  list: query<void, Supplier[]>(),
};
