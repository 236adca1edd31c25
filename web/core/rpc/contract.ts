import { account } from './contract/account';
import { categories } from './contract/categories';
import { customerService } from './contract/customerService';
import { nowpayments } from './contract/nowpayments';
import { orders } from './contract/orders';
import { products } from './contract/products';
import { prompts } from './contract/prompts';
import { reconcile } from './contract/reconcile';
import { settings } from './contract/settings';
import { suppliers } from './contract/suppliers';
import { unifiedProducts } from './contract/unifiedProducts';

/**
 * Every procedure that the storefront and the console call, by namespace: its kind and its input
 * and output types. The typed hooks are generated from this object, so adding a procedure here is
 * all a screen needs to call it.
 */
export const contract = {
  account,
  orders,
  products,
  unifiedProducts,
  categories,
  customerService,
  nowpayments,
  settings,
  prompts,
  reconcile,
  suppliers,
};

export type Contract = typeof contract;
export type NamespaceName = keyof Contract;

/** Every `namespace.procedure` path. */
export type ProcedurePath = {
  [N in NamespaceName]: `${N}.${Extract<keyof Contract[N], string>}`;
}[NamespaceName];

export * from './contract/define';
export type * from './contract/common';
export type * from './contract/account';
export type * from './contract/orders';
export type * from './contract/products';
export type * from './contract/unifiedProducts';
export type * from './contract/categories';
export type * from './contract/customerService';
export type * from './contract/nowpayments';
export type * from './contract/settings';
export type * from './contract/effects';
export type * from './contract/prompts';
export type * from './contract/reconcile';
export type * from './contract/suppliers';
