"""Bazaarium's art generator: pictures, animations and sounds of the resource tree."""
